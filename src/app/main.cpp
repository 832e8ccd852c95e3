// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"
#include "platform/controls.h"
#include "platform/wayland/wayland_display.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts when it cannot reach a display; say so plainly instead. Returns
// the reason the X display cannot be used, or an empty string when it can.
QByteArray x11DisplayProblem()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return "no X display: DISPLAY is not set";
    Display *dpy = XOpenDisplay(name.constData());
    if (!dpy)
        return "cannot connect to the X display \"" + name + "\"";
    XCloseDisplay(dpy);
    return {};
}

// Picks Qt's platform: a Wayland session runs on the compositor itself
// (through XWayland the program would see only its own windows), anything
// else on X11; QT_QPA_PLATFORM=xcb still forces X11, and any other platform
// named there is left to Qt. Returns why no display can be used, or an
// empty string.
QByteArray choosePlatform()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {};
    if (platform.isEmpty() && !qgetenv("WAYLAND_DISPLAY").isEmpty()) {
        const QByteArray wayland = platform::waylandDisplayProblem();
        if (wayland.isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "wayland");
            return {};
        }
        if (!x11DisplayProblem().isEmpty())
            return wayland;
    }
    const QByteArray x11 = x11DisplayProblem();
    if (!x11.isEmpty())
        return x11 + " and no Wayland display (WAYLAND_DISPLAY): start it in a desktop session";
    qputenv("QT_QPA_PLATFORM", "xcb");
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    if (const QByteArray problem = choosePlatform(); !problem.isEmpty()) {
        std::fprintf(stderr, "torvelin: %s\n", problem.constData());
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("torvelin"));
    // Task bars match our windows to torvelin.desktop; windows without an
    // icon of their own (the dialogs) show the program's.
    QGuiApplication::setDesktopFileName(QStringLiteral("torvelin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/torvelin.png")));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutes();
    app::startUp();
    return QApplication::exec();
}
