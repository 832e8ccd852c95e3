// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform::host {

// Shows a window framed inside the host (the palette, the save dialog, the
// preview: its frame with the title strip) on a sub-surface of the host's
// own, above it, at the frame's place, from small buffers of its own; the
// frame and its controls take their input in the host as before. Returns
// false when the compositor or the toolkit offers no way to (the frame then
// paints into the host as any widget does), or the scale is not whole.
//
// Why: what a control inside the host repaints (a caret blinking twice a
// second) would otherwise repaint the host's buffer, and the toolkit copies
// the whole of it first while the compositor holds the last one (a whole
// screen of pixels for every blink on sway). Here only the control's area is
// drawn. The layers stack as the toolkit stacks their frames.
bool showFrameOnLayer(QWidget *frame, QWidget *host);

} // namespace platform::host
