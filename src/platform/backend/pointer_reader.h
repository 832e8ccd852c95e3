// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform {

// Reads a window's pointer input (presses, releases, moves) on the program's
// main thread and hands each event to the toolkit's own delivery: double
// clicks, the implicit grab and the child controls' events come as before.
// The toolkit reads its events on a thread of its own and passes them on to
// the main thread, two wake-ups per pointer move; for a window that draws on
// every move that hop is most of what a move costs.
//
// The first event after a pause is handed on at once. What follows it
// within a display frame is handed on together at the frame's end, every
// move in order: what it draws could not reach the screen sooner anyway.
class PointerReader
{
public:
    virtual ~PointerReader() = default;

    // From now on `window`'s pointer input comes this way, also when its
    // native window is made anew; it stops when the window goes.
    virtual void readPointerOf(QWidget *window) = 0;

    // Hands on now whatever input has come and waits for the frame's end.
    virtual void deliverWaiting() = 0;
};

} // namespace platform
