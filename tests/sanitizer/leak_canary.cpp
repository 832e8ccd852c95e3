// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QTimer>

#include <cstdio>

// Proves that the leak checker still sees leaks of our own code under the
// suppressions used for Qt: the block below is lost on purpose, allocated
// from a handler that Qt's event loop calls, so Qt's frames are on the stack
// just as they are for every handler of the program.
__attribute__((noinline)) void leakFromEventHandler()
{
    static volatile char *lost;
    lost = new char[4242];
    lost[0] = 1;
    lost = nullptr;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] {
        leakFromEventHandler();
        QCoreApplication::quit();
    });
    const int rc = QApplication::exec();
    std::puts("leak canary: exited the event loop");
    return rc;
}
