// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop.h"

#include "platform/device_pixels.h"
#include "platform/native_screen.h"
#include "platform/rounding.h"
#include "platform/screen_capture.h"

#include <QWidget>

namespace platform {

namespace {
// Keeps two one-shot pictures: `held` replaces the next desktop read, and `last` is the most
// recently noted grab. Reading either empties it; with nothing held, the screen is grabbed.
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

QPoint clientToDesktop(const QWidget *window)
{
    const QPoint global = window->mapToGlobal(QPoint(0, 0));
    const ScreenPixels home = ScreenPixels::of(homeScreen());
    // Rounds on the virtual desktop, then subtracts the screen's origin. With scale 1.5 and zero
    // origins, 103 becomes 154.5 and rounds to 154.
    return QPoint(roundHalfEven(home.toDeviceX(global.x())) - home.device.x(),
                  roundHalfEven(home.toDeviceY(global.y())) - home.device.y());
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
