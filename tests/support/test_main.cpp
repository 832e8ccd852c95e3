// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/controls.h"

#include <QApplication>
#include <gtest/gtest.h>

// Window tests need a QApplication; the offscreen platform keeps them
// headless.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
