// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/screen_capture.h"

#include "platform/display/device_pixels.h"
#include "platform/display/native_screen.h"
#include "platform/display/screen_sources.h"
#include "platform/display/x11/session.h"
#include "platform/pixels/rounding.h"

#include <QGuiApplication>
#include <QWidget>

#include <utility>

namespace platform {

namespace {

// Takes pictures of the home screen and maps window positions into them. An installed grabber goes
// before the system's sources, results are brought to RGB32, and grabScreen keeps its latest
// picture in one shared record until takeLastScreenGrab empties it.
struct Captures
{
    std::function<QImage()> grabber; // set by tests instead of the system's source
    QImage last;
};

Captures &captures()
{
    static Captures c;
    return c;
}

QImage grabFromSystem()
{
    QScreen *screen = homeScreen();
    if (!screen)
        return {};
    return screenSource().grab(screen);
}

} // namespace

QImage grabScreen()
{
    Captures &c = captures();
    QImage img = c.grabber ? c.grabber() : grabFromSystem();
    if (!img.isNull() && img.format() != QImage::Format_RGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    // A failed grab leaves the earlier picture waiting.
    if (!img.isNull())
        c.last = img;
    return img;
}

QImage grabScreenAsShown()
{
    ScreenSource *own = ownWindowsSource();
    if (!captures().grabber && own) {
        QImage shown = own->grab(homeScreen());
        // A picture returned from here is not recorded as the last grab; only the fallback to
        // grabScreen records one.
        if (!shown.isNull())
            return shown.format() == QImage::Format_RGB32
                       ? shown
                       : shown.convertToFormat(QImage::Format_RGB32);
    }
    return grabScreen();
}

void startEarlyScreenGrab()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        x11::startEarlyGrab();
}

QImage takeLastScreenGrab()
{
    return std::exchange(captures().last, QImage());
}

QPoint clientToDesktop(const QWidget *window)
{
    const QPoint global = window->mapToGlobal(QPoint(0, 0));
    const ScreenPixels home = ScreenPixels::of(homeScreen());
    // Subtracting the device origin makes the point relative to the picture. At scale 1.5 with
    // both origins at 1000, a global x of 1101 gives 1151.5, rounded to 1152, so 152.
    return QPoint(roundHalfEven(home.toDeviceX(global.x())) - home.device.x(),
                  roundHalfEven(home.toDeviceY(global.y())) - home.device.y());
}

void setScreenGrabber(std::function<QImage()> grabber)
{
    captures().grabber = std::move(grabber);
}

} // namespace platform
