// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"
#include "platform/controls.h"
#include "platform/display_check.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const QByteArray problem = platform::displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "torvelin: %s\n", problem.constData());
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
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
