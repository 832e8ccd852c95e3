// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/icons.h"

#include <QImageReader>
#include <QPixmap>

namespace platform {

QIcon pngIcon(const QString &path)
{
    // Told the format, the reader goes straight to the toolkit's own PNG
    // decoder. Left to find the format out, it would first ask every image
    // plugin whether it knows the file, which loads them (and the JPEG
    // library): about a millisecond of the program's start-up.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

} // namespace platform
