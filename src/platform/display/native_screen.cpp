// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/native_screen.h"

#include "platform/display/x11/session.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace platform {

namespace {
// Answers questions about screens through the x11 functions when Qt runs on xcb, with fixed
// answers elsewhere, and picks the home screen from them.
bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
} // namespace

QRect nativeScreenGeometry(const QScreen *screen)
{
    if (!screen || !onX11())
        return {};
    return x11::monitorGeometry(screen->name(), QGuiApplication::screens().size() == 1);
}

bool primaryScreenChosen()
{
    if (!onX11())
        return true; // the system's own choice, whatever made it
    return x11::primaryMonitorChosen();
}

QScreen *homeScreen()
{
    // QPointer becomes null when Qt deletes the screen, so the next call chooses again; otherwise
    // the first choice stays, wherever the pointer moves.
    static QPointer<QScreen> home;
    if (!home) {
        home = QGuiApplication::primaryScreen();
        if (!primaryScreenChosen())
            if (QScreen *atPointer = QGuiApplication::screenAt(QCursor::pos()))
                home = atPointer;
    }
    return home;
}

} // namespace platform
