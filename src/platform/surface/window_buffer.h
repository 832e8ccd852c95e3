// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform {

// A hidden window keeps the buffer it was last painted into: for a window
// that covers the screen, a whole screen's worth of memory that nobody sees.
// From this call on, `window` gives that buffer back whenever it is hidden;
// the toolkit makes a new one when the window is shown again, and paints all
// of it then, as it would after any resize.
void releaseBufferWhenHidden(QWidget *window);

// Gives the buffer of `window` back now, for a window nobody can see (one
// covered by another of the same size); the toolkit makes a new one when it
// next paints there.
void releaseBuffer(QWidget *window);

} // namespace platform
