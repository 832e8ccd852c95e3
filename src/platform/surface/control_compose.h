// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

class QWidget;

namespace platform {

// A child control drawn by the toolkit over the picture behind it, for the
// windows that put their pixels out themselves (straight to the X server, or
// into a layer's buffers) and so have no toolkit buffer for their children
// to paint into.
struct ComposedControl
{
    QImage image; // device pixels, one for one
    QPoint at;    // where the image's top-left pixel lies among `behind`'s
};

// `control` drawn over `behind` (its parent's picture, device pixels) for
// `area` (device pixels of `behind`), at `scale` device pixels per logical
// pixel. `place` is the control's place among `behind`'s pixels: the
// control's logical origin lies on its top-left pixel, and the control fills
// its background there when it asks for that. Past `behind`'s edge the
// picture is `past`.
//
// The result covers `area`, and perhaps a few pixels before it: the toolkit
// draws a control from a whole logical pixel, and at a fractional scale
// only some logical pixels begin on a whole device pixel (every fourth at
// 1.25, every second at 1.5). The drawing starts at the last such pixel
// before `area`, so that what lands in `area` is exactly what a drawing of
// the whole control would put there, wherever `area` begins.
ComposedControl composeControl(QWidget *control, const QRect &place, const QImage &behind,
                               const QRect &area, double scale, QRgb past);

} // namespace platform
