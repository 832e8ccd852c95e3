// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"
#include "app/window_system.h"
#include "platform/display/display_check.h"
#include "platform/display/screen_capture.h"
#include "platform/display/screen_sources.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/font_preload.h"
#include "platform/runtime/icons.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/process_end.h"
#include "platform/runtime/session_bus.h"
#include "platform/runtime/window_stack.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // A Wayland session runs on the compositor itself: through XWayland the
    // program would see only its own windows.
    const QByteArray platforms =
        app::chooseWindowSystem(qgetenv("QT_QPA_PLATFORM"), platform::waylandSession());
    qputenv("QT_QPA_PLATFORM", platforms);
    // A drag delivers a pointer move every millisecond; on X11 the core
    // events carry all this program reads of them, at a fraction of the cost.
    app::choosePointerEvents(platforms);
    if (const QByteArray problem = platform::displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "torvelin: %s\n", problem.constData());
        return 2;
    }
    platform::useOnlyAnnouncedSessionBus();
    // The program takes no command line, and Qt none of its options
    // (-style, -stylesheet, -display, -platform, ...): only the name.
    int qtArgc = 1;
    char *qtArgv[] = {argc > 0 ? argv[0] : const_cast<char *>("torvelin"), nullptr};
    QApplication app(qtArgc, qtArgv);
    platform::reportDisplayLossOnce();
    // Before the first window and the first picture of the screen.
    platform::chooseWindowStacking();
    // A desktop that gives no picture of the screen ends the program with
    // the reason, in the program's own message box.
    platform::setNoPictureNotice(
        [](const QString &message) { platform::MsgBox(message, platform::MsgIcon::Critical); });
    // The X server copies the screen while the toolkit and the windows load.
    platform::startEarlyScreenGrab();
    // The captions' fonts are looked up meanwhile too.
    platform::installFontSubstitutes();
    platform::startFontPreload();
    QApplication::setApplicationName(QStringLiteral("torvelin"));
    // Task bars match our windows to torvelin.desktop; windows without an
    // icon of their own (the dialogs) show the program's.
    QGuiApplication::setDesktopFileName(QStringLiteral("torvelin"));
    QApplication::setWindowIcon(platform::pngIcon(QStringLiteral(":/icons/torvelin.png")));
    QApplication::setQuitOnLastWindowClosed(false);
    app::startUp();
    const int code = QApplication::exec();
    platform::finishFontPreload();
    platform::endBeforeToolkitTeardown(code);
    return code;
}
