// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace platform {

// Keeps a window above the others from now on ("topmost"), with or without a
// window manager. Some window managers stack a focused screen-sized window
// above "always on top" ones, and without a window manager nobody restacks
// anything, so topmost windows are also raised again whenever a window that
// covers the screen is shown or activated.
void setTopmost(QWidget *window);
// For a dialog or message box about to open: seen above the program's own
// windows (the screen covers included) whenever it is shown, but not kept
// above other programs' windows.
void keepAboveOthers(QWidget *window);
// Makes a borderless window cover the whole home screen (the primary
// monitor, see homeScreen()), to the device pixel. Maximise and
// full-screen requests are not relied on: nobody honours them without a
// window manager, and a full-screen window can hide topmost ones.
void coverScreen(QWidget *window);
// Raises every visible topmost window, in the order they became topmost.
void raiseTopmost();
// Gives a window just shown the keyboard focus where nobody else will. A
// window manager focuses new windows itself (a request of ours would race
// with its own choice); without one, nobody does.
void focusNewWindow(QWidget *window);
// Calls `moved(window)` in `context` whenever one of the program's windows
// becomes its active window: the one the keyboard went to, or on Wayland
// the window inside the host that is the active one there (a press in it or
// a request for its focus made it so). The keyboard leaving the program for
// another one changes nothing.
void onActiveWindowChange(QObject *context, std::function<void(QWidget *)> moved);

} // namespace platform

namespace platform {
// Shows a window (again) in front of the others and gives it the focus.
void bringToFront(QWidget *window);

// Minimises a window: it leaves the screen, with or without a window
// manager, until restore() brings it back.
void minimise(QWidget *window);
// Brings a minimised window back to the screen, above the program's other
// windows where it is topmost.
void restore(QWidget *window);
} // namespace platform
