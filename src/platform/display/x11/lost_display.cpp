// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/session.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/display/x11/connection.h"

namespace platform::x11 {

namespace {

std::atomic_flag lossReported = ATOMIC_FLAG_INIT;

// The display's name, as the toolkit opened it.
QByteArray displayName;

// Every thread and connection that notices the server gone comes here
// (Xlib calls its handler for each); the first says so, once, and ends the
// program. Nothing more is asked of the server, nor of the toolkit that
// waits on it.
[[noreturn]] void reportLostDisplay()
{
    if (lossReported.test_and_set()) {
        // Another thread says so and ends the program meanwhile.
        for (;;)
            pause();
    }
    std::fprintf(stderr, "torvelin: lost the connection to the X display \"%s\"\n",
                 displayName.constData());
    std::fflush(stderr);
    std::_Exit(1);
}

int onLostConnection(Display *)
{
    reportLostDisplay();
}

QtMessageHandler toolkitHandler = nullptr;

// The toolkit's own notice of the broken connection, before it exits.
void onToolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke")))
        reportLostDisplay();
    if (toolkitHandler)
        toolkitHandler(type, context, text);
}

} // namespace

void reportDisplayLossOnce()
{
    Display *dpy = x11Display();
    if (!dpy)
        return;
    displayName = DisplayString(dpy);
    XSetIOErrorHandler(onLostConnection);
    toolkitHandler = qInstallMessageHandler(onToolkitMessage);
}

} // namespace platform::x11
