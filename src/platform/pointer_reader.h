// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform {

// Reads a window's pointer input (presses, releases, moves) on the program's
// main thread and hands each event to the toolkit's own delivery at once:
// double clicks, the implicit grab and the child controls' events come as
// before. The toolkit reads its events on a thread of its own and passes
// them on to the main thread, two wake-ups per pointer move; for a window
// that draws on every move that hop is most of what a move costs.
class PointerReader
{
public:
    virtual ~PointerReader() = default;

    // From now on `window`'s pointer input comes this way, also when its
    // native window is made anew; it stops when the window goes.
    virtual void readPointerOf(QWidget *window) = 0;
};

// The reader of this session; null where the toolkit's own reading stays
// (Wayland, Qt's offscreen platform).
PointerReader *pointerReader();

} // namespace platform
