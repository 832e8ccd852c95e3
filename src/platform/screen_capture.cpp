// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen_capture.h"

#include "platform/screen_sources.h"
#include "platform/x11/early_grab.h"

#include <QGuiApplication>

#include <utility>

namespace platform {

namespace {

// Takes pictures of the screen from a replaceable grabber or the system's source, brings them to
// one pixel format and keeps the latest in shared state until it is taken.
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
    QScreen *screen = QGuiApplication::primaryScreen();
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
    // A failed grab returns null but leaves the previous good picture in place.
    if (!img.isNull())
        c.last = img;
    return img;
}

void startEarlyScreenGrab()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        x11::startEarlyGrab();
}

QImage takeLastScreenGrab()
{
    // Taking empties the slot, so a second call without a new grab between gives a null image.
    return std::exchange(captures().last, QImage());
}

void setScreenGrabber(std::function<QImage()> grabber)
{
    // An empty function brings back the system's source.
    captures().grabber = std::move(grabber);
}

} // namespace platform
