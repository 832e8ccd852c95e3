#include "app/startup.h"
#include "platform/controls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts when it cannot reach a display; say so plainly instead.
bool displayReachable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true;
    if (qgetenv("DISPLAY").isEmpty())
        return false;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    XCloseDisplay(dpy);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayReachable()) {
        std::fputs("torvelin: no X display (set DISPLAY to an X11 session)\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("torvelin"));
    QApplication::setApplicationDisplayName(QStringLiteral("TORVELIN"));
    // Task bars match our windows to torvelin.desktop; windows without an
    // icon of their own (the dialogs) show the program's.
    QGuiApplication::setDesktopFileName(QStringLiteral("torvelin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/torvelin.png")));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutes();
    app::startUp();
    return QApplication::exec();
}
