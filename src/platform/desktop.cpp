// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop.h"

#include "platform/screen_capture.h"

namespace platform {

namespace {
QImage held;
QImage last;
} // namespace

QImage desktopPicture()
{
    if (!held.isNull()) {
        QImage out = held;
        held = QImage();
        return out;
    }
    return grabScreen();
}

void holdDesktopPicture(const QImage &picture)
{
    held = picture;
}

QImage takeLastScreenGrab()
{
    QImage out = last;
    last = QImage();
    return out;
}

void noteScreenGrab(const QImage &picture)
{
    last = picture;
}

} // namespace platform
