// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform {

// Frames that the toolkit's window flags cannot ask for: a window manager
// that honours the request (openbox does) gives the window exactly this, and
// so does the program's own frame for a window inside its Wayland host.
enum class WindowFrame {
    // Title, sizable border and the usual buttons, but the window cannot be
    // moved: it stays where the program put it.
    Unmovable,
    // A sizable border and nothing else: no title bar, no buttons, no move.
    BorderOnly,
};

// Asks for `frame` from now on, every time the window is shown.
void requestWindowFrame(QWidget *window, WindowFrame frame);

} // namespace platform
