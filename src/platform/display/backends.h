// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The back-ends chosen for this desktop, one per capability of
// platform/backend/: each is picked from the systems' session.h the first
// time it is asked for, and nothing above this room learns which. The
// screen's pictures have their own ordered list, screen_sources.h.

namespace platform {

class PointerReader;
class WindowArrangement;
class WindowPresenter;

// The arrangement for this desktop, chosen the first time it is asked for.
WindowArrangement &windowArrangement();

// The presenter of this session; null where windows can only be painted
// through the toolkit's buffer (Wayland, Qt's offscreen platform).
WindowPresenter *windowPresenter();

// Tests: windows presented directly from now on use `presenter` (not owned)
// instead of the session's; null gives the session's back.
void useWindowPresenter(WindowPresenter *presenter);

// The reader of this session; null where the toolkit's own reading stays
// (Wayland, Qt's offscreen platform).
PointerReader *pointerReader();

// What a timer's tick does must come after the pointer input that came
// before it: a tool that draws at the pointer on every tick draws where the
// pointer is. Does nothing before the session's reader is made.
void deliverWaitingPointerInput();

} // namespace platform
