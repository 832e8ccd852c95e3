// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QScreen;

namespace platform {

// A compositor's picture is taken as exact only when it is of the screen the
// program asked for, pixel for pixel: the windows show it one device pixel
// to one. Anything else (a buffer still turned as the output's hardware
// keeps it, a picture of another output, of another scale, of a layout we
// cannot place the screen in) is refused, and the next way of taking
// pictures is asked instead.

// The toolkit's screen a picture must match.
struct ScreenShape
{
    QRect logical;   // its place and size in the desktop's layout, logical pixels
    qreal scale = 1; // device pixels to a logical pixel
    // The layout of every screen together (logical): what a picture of the
    // whole desktop covers.
    QRect desktop;

    static ScreenShape of(const QScreen *screen);
    // Its size in device pixels.
    QSize device() const;
};

// How an output shows its buffer, as wl_output's `transform` names it: a
// turn counter-clockwise by 0, 90, 180 or 270 degrees, each also after a
// mirror image about the vertical axis (flipped).
enum class OutputTransform {
    Normal = 0,
    Turned90,
    Turned180,
    Turned270,
    Flipped,
    Flipped90,
    Flipped180,
    Flipped270,
};

// The transform for wl_output's value; Normal for one the protocol does not
// define.
OutputTransform outputTransform(int value);

// The size a buffer of `size` has on the screen under `transform`.
QSize transformedSize(QSize size, OutputTransform transform);

// `buffer`, taken from an output in the orientation its buffer has, turned
// (and mirrored) back the way the screen shows it.
QImage uprightPicture(const QImage &buffer, OutputTransform transform);

// `upright`, a picture of an output in the output's own device pixels
// (`outputPixels`, turned as the screen shows), in the device pixels the
// toolkit draws `screen` in. They differ where the output's scale is
// fractional: the toolkit (Qt 6.4) draws at the next whole scale and the
// compositor shrinks what it draws (sway at 1.5: a 2560 x 1440 screen drawn
// in 5120 x 2880 pixels, shown in 3840 x 2160), and the picture grows by
// as much, smoothly, as the portal's grows. Any other picture comes as it
// is, for matchedPicture to judge.
QImage atToolkitScale(QImage upright, QSize outputPixels, const ScreenShape &screen);

// `picture`, as the picture of `screen` in QImage::Format_RGB32 with the
// screen's device pixel ratio, when it has the screen's size in device
// pixels; null otherwise. A picture handed over whole (moved) in the right
// format keeps its pixels where they are: a frozen picture stays frozen.
QImage matchedPicture(QImage picture, const ScreenShape &screen);

// The part of a picture of the whole desktop that shows `screen`, checked
// as matchedPicture checks it: a desktop pictured in device pixels of the
// screen's scale (GNOME's portal, grim behind the wlroots portal), or the
// screen alone. Null when the picture is neither.
QImage screenOfDesktop(QImage desktop, const ScreenShape &screen);

} // namespace platform
