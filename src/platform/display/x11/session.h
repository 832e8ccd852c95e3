// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an X11 session offers the rest of the platform layer. Free of Xlib's
// headers, so that Qt-only code can include it.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <memory>

namespace platform {
class PointerReader;
class ScreenSource;
class WindowArrangement;
class WindowPresenter;
} // namespace platform

namespace platform::x11 {

// Why the X display that DISPLAY names cannot be used, or an empty string
// when it can. Asked before the toolkit starts: Qt aborts when it cannot
// reach a display.
QByteArray displayProblem();

// From now on, the X server going away ends the program with one line of
// its own on stderr, in place of the toolkit's and Xlib's (one from each
// connection and thread that notices). Nothing where the program does not
// run on an X server.
void reportDisplayLossOnce();

// Pictures of the screen straight from the X server; null unless the
// program's windows live on an X server.
std::unique_ptr<ScreenSource> makeScreenSource();

// Stacking and task-bar hints for X window managers (and for running
// without one); null unless the program's windows live on an X server.
std::unique_ptr<WindowArrangement> makeWindowArrangement();

// Puts pictures into windows with the X server's own requests, reading
// pictures in shared memory where they are; null unless the program's
// windows live on an X server.
std::unique_ptr<WindowPresenter> makeWindowPresenter();

// Reads the pointer input of the windows that ask for it on the main thread,
// over a connection of its own; owned by the application object. Null unless
// the program's windows live on an X server and the toolkit reads core
// pointer events there (with XInput 2 it reads another kind, which a
// selection of core events cannot take over).
PointerReader *makePointerReader();

// The device-pixel area of the RandR monitor named `name` (the name Qt gives the
// screen). With `whole` set, a screen that matches no monitor is the whole
// X screen (one screen without RandR monitors). Empty when unknown.
QRect monitorGeometry(const QString &name, bool whole);

// Whether one of the monitors is marked primary.
bool primaryMonitorChosen();

// The program starts by freezing the screen, and the X server takes tens of
// milliseconds to copy a 4K screen; the program meanwhile spends as long
// loading its windows and fonts. This starts that copy at once, on a thread
// and a connection of its own. Call it before any window of the program is
// shown (the toolkit's own start-up asks the server many questions, each of
// which would wait behind the copy: after it is better). Does nothing
// without a display.
void startEarlyGrab();

} // namespace platform::x11
