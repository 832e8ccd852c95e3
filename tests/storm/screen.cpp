// SPDX-License-Identifier: GPL-3.0-or-later
#include "storm/storm.h"

#include "platform/display/screen_capture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>

namespace storm {

namespace {

// Another program takes the clipboard while ours waits for the capture.
void clobberClipboard(Dice &dice)
{
    const int how = dice.below(3);
    QTimer::singleShot(0, qGuiApp, [how] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (how == 0)
            clipboard->clear();
        else if (how == 1)
            clipboard->setText(QStringLiteral("not a picture"));
        else
            clipboard->setMimeData(new QMimeData); // empty
    });
}

} // namespace

void installScreen(int width, int height, Dice &dice, bool faults)
{
    platform::setScreenGrabber([width, height, &dice, faults]() -> QImage {
        static int frame = 0;
        ++frame;
        switch (faults ? dice.below(50) : -1) {
        case 0:
            return {}; // the system gave no picture
        case 1:
            clobberClipboard(dice);
            break;
        case 2: {
            // A picture of another size than the screen (a screen that just
            // changed, a misbehaving capture).
            QImage odd(dice.between(1, 2 * width), dice.between(1, 2 * height),
                       QImage::Format_RGB32);
            odd.fill(0x203040);
            return odd;
        }
        case 3: {
            QImage other(width, height, dice.chance(0.5) ? QImage::Format_ARGB32 : QImage::Format_Mono);
            other.fill(1);
            return other;
        }
        default:
            break;
        }
        QImage screen(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(screen.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qRgb((x * 7 + frame) & 255, (y * 5) & 255, (x ^ y) & 255);
        }
        return screen;
    });
}

} // namespace storm
