// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"
#include "app/window_system.h"
#include "platform/controls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts when it cannot reach a display; say so plainly instead. Returns
// the reason the display cannot be used, or an empty string when it can.
QByteArray displayProblem()
{
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        return {};
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return "no X display: DISPLAY is not set (run it in an X11 session)";
    Display *dpy = XOpenDisplay(name.constData());
    if (!dpy)
        return "cannot connect to the X display \"" + name + "\"";
    XCloseDisplay(dpy);
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", app::chooseWindowSystem(qgetenv("QT_QPA_PLATFORM")));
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
