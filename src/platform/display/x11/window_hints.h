// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Window-manager hints beyond the stacking ones, for the X11 window
// arrangement. Free of Xlib's headers, so that it may come before Qt's
// (Xlib's macros clash with Qt's names).

#include "platform/backend/window_arrangement.h"

#include <vector>

class QWidget;

namespace platform::x11 {

// Writes the Motif hints that ask for `frame`; false unless the window
// lives on an X server.
bool setFrameHints(QWidget *window, WindowFrame frame);

// Marks `window` transient for `owner`: a window manager keeps it above
// `owner` and in its layer (a focused full-screen window's included), and
// no higher. False unless on an X server.
bool setTransientFor(QWidget *window, QWidget *owner);

// Restacks `window` directly above the highest of `ours` that the X server
// shows, leaving every other client's window where it is; false unless on
// an X server with one of `ours` mapped.
bool stackAbove(QWidget *window, const std::vector<QWidget *> &ours);

} // namespace platform::x11
