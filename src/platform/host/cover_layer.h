// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class QImage;
class QRegion;
class QWidget;

namespace platform {
class Surface;
}

namespace platform::host {

// Shows a full-screen surface of the host (the canvas, the selection
// window) on a sub-surface of the host's own, below it, from buffers of its
// own. The toolkit's buffer for the host is then transparent there and
// repainted only where its other widgets change.
//
// Why: Qt 6.4 paints a window into the buffer the compositor gave back
// last, and when the compositor still holds the one just shown (sway's
// software renderer keeps it until the next arrives) it first copies the
// whole previous buffer, a whole screen of pixels, into the other one for
// every frame of a drag. Here only what changed since a buffer was last shown
// is copied into it.
class CoverLayer;

// Starts showing `surface` on a layer while it is shown in the host whose
// window is `host`; false when the compositor or the toolkit offers no way
// to (the surface then paints into the host as any widget does).
bool showOnLayer(Surface *surface, QWidget *host);

// Whether the surface shows on a layer.
bool onLayer(Surface *surface);

// Raises the surface's layer above the other layers (still below the host).
void raiseLayer(Surface *surface);

// Asks the compositor to draw the layers shown in `host` anew within `device`
// (the host's device pixels), from the buffers they show already. A layer
// that goes off the screen above them (a null buffer committed) does not
// make every compositor draw what it uncovers: sway 1.7 draws the place of
// a sub-surface anew only for what the sub-surface itself reports as
// changed, and it reports nothing when it loses its buffer. Whatever was
// drawn under it before it went (the layer below, shown again just before)
// is then all the compositor draws, and where it drew that while the layer
// above was still there, the gone layer's picture stays on the screen.
void redrawLayers(const QWidget *host, const QRegion &device);

// Draws the child controls the surface's layer shows over its picture into
// `target` (the surface's device pixels, its picture already in place).
void drawLayerChildren(Surface *surface, QImage &target);

} // namespace platform::host
