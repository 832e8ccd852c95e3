// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen_capture.h"

#include "platform/desktop.h"
#include "platform/screen_sources.h"
#include "platform/x11/early_grab.h"

#include <QGuiApplication>

namespace platform {

namespace {

std::function<QImage()> &grabber()
{
    static std::function<QImage()> g;
    return g;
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
    QImage img = grabber() ? grabber()() : grabFromSystem();
    if (!img.isNull() && img.format() != QImage::Format_RGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    if (!img.isNull())
        noteScreenGrab(img);
    return img;
}

void startEarlyScreenGrab()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        x11::startEarlyGrab();
}

void setScreenGrabber(std::function<QImage()> g)
{
    grabber() = std::move(g);
}

} // namespace platform
