// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/qt_screen_source.h"

#include <QPixmap>
#include <QScreen>

namespace platform {

// Takes a screen's picture through Qt and returns it as RGB32, or a null image when there is no
// screen or no picture.
QString QtScreenSource::name() const
{
    return QStringLiteral("qt");
}

QImage QtScreenSource::grab(QScreen *screen)
{
    if (!screen)
        return {};
    // Window 0 means the whole screen.
    QImage img = screen->grabWindow(0).toImage();
    if (img.isNull())
        return {};
    if (img.format() != QImage::Format_RGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    img.setDevicePixelRatio(screen->devicePixelRatio());
    return img;
}

} // namespace platform
