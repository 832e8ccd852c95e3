// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"
#include "app/window_system.h"
#include "platform/controls.h"
#include "platform/wayland/wayland_display.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The reason the X display cannot be used, or an empty string when it can.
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

// Qt aborts when it cannot reach a display; say so plainly instead.
QByteArray displayProblem()
{
    if (qgetenv("QT_QPA_PLATFORM").startsWith("wayland"))
        return {}; // the compositor answered before the choice
    const QByteArray x11 = x11DisplayProblem();
    if (x11.isEmpty())
        return x11;
    if (qgetenv("WAYLAND_DISPLAY").isEmpty()) {
        if (qgetenv("DISPLAY").isEmpty())
            return "no display: neither WAYLAND_DISPLAY nor DISPLAY is set "
                   "(start it in a desktop session)";
        return x11;
    }
    return x11 + ", and " + platform::waylandDisplayProblem();
}

} // namespace

int main(int argc, char *argv[])
{
    // A Wayland session runs on the compositor itself: through XWayland the
    // program would see only its own windows.
    const bool wayland = !qgetenv("WAYLAND_DISPLAY").isEmpty()
                         && platform::waylandDisplayProblem().isEmpty();
    qputenv("QT_QPA_PLATFORM", app::chooseWindowSystem(qgetenv("QT_QPA_PLATFORM"), wayland));
    if (const QByteArray problem = displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "torvelin: %s\n", problem.constData());
        return 2;
    }
    // The program takes no command line, and Qt none of its options
    // (-style, -stylesheet, -display, -platform, ...): only the name.
    int qtArgc = 1;
    char *qtArgv[] = {argc > 0 ? argv[0] : const_cast<char *>("torvelin"), nullptr};
    QApplication app(qtArgc, qtArgv);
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
