// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QScreen;

namespace platform {

// What the window system knows of a screen beyond what Qt reports.

// The screen's area on the virtual desktop in device pixels, exactly; an
// empty rectangle when the system cannot say.
QRect nativeScreenGeometry(const QScreen *screen);

// Whether the user made one of the monitors the primary one. Qt names a
// primary screen either way; without one set by the user it is merely the
// first.
bool primaryScreenChosen();

// The screen the program's full-screen windows, the palette and the
// dialogs belong to: the primary monitor, or when none is chosen the one
// that held the pointer when this was first asked. The other monitors stay
// the user's.
QScreen *homeScreen();

} // namespace platform
