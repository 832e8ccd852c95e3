// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/window_arrangement.h"

#include <functional>

class QDialog;
class QObject;
class QWidget;

namespace platform {

// The stacking of this desktop (display/window_stacking.h), chosen here:
// the host window's where the program runs on a Wayland compositor, the
// arranged one elsewhere. Call once at start-up, before the first window is
// made and the first picture of the screen is taken (the host offers its
// own picture of the screen then); otherwise it is chosen on first use.
void chooseWindowStacking();

// Keeps a window above the others from now on ("topmost"), with or without a
// window manager.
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

// Shows a window (again) in front of the others and gives it the focus.
void bringToFront(QWidget *window);

// Minimises a window: it leaves the screen, with or without a window
// manager, until restore() brings it back.
void minimise(QWidget *window);
// Brings a minimised window back to the screen, above the program's other
// windows where it is topmost.
void restore(QWidget *window);

// Asks for `frame` (see WindowFrame) from now on, every time the window is
// shown.
void requestWindowFrame(QWidget *window, WindowFrame frame);

// Shows `dialog` and waits until it is closed, as QDialog::exec() does, with
// the keyboard given to it where the desktop would not; returns its result.
int execModal(QDialog *dialog);

} // namespace platform
