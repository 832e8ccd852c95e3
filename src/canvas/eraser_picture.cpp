// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/eraser_picture.h"

QImage eraserPicture()
{
    QImage img(19, 28, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            QRgb c;
            // The outline and band are tested first, so the fills cover only columns 1 to 17:
            // white on rows 1 to 8, blue on rows 10 to 26.
            if (x == 0 || y == 0 || x == img.width() - 1 || y == img.height() - 1 || y == 9)
                c = qRgb(0, 0, 0);
            else if (y < 9)
                c = qRgb(255, 255, 255);
            else
                c = qRgb(0, 0, 255);
            img.setPixel(x, y, c);
        }
    }
    return img;
}
