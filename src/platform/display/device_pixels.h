// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cstdint>

class QScreen;

namespace platform {

// Where a screen's device pixels and the logical pixels meet.
//
// Qt lays windows out in logical pixels (device pixels divided by the
// screen's scale, 2 at 200 %, 1.5 at 150 %), rounded to whole numbers; the X
// server, the pictures of the screen and the frozen canvas work in device
// pixels. At a fractional scale a whole number of logical pixels is seldom a
// whole number of device pixels (1707 logical pixels are 2560.5 device
// pixels at 150 %), so device areas are never computed from rounded logical
// sizes: the screen's own device area is the limit, and rectangles map by
// their edges, which keeps neighbours from overlapping or leaving gaps.
struct ScreenPixels
{
    QRect device;        // the screen on the virtual desktop, device pixels
    QPoint logicalOrigin; // where Qt puts the screen's top-left, logical pixels
    double scale = 1;    // device pixels per logical pixel

    // The screen as Qt reports it, with its exact device area when the
    // system knows it (otherwise derived from the logical size).
    static ScreenPixels of(const QScreen *screen);

    // A logical edge or position on this screen, in device pixels.
    double toDeviceX(double logicalX) const;
    double toDeviceY(double logicalY) const;
    // The device pixels a logical rectangle covers: its edges rounded to
    // the nearest device edge, limited to the screen.
    QRect toDevice(const QRect &logical) const;
    // A device rectangle in logical pixels, exactly (possibly fractional).
    QRectF toLogical(const QRect &device) const;
};

// The device pixel that holds a coordinate of `devicePosition` device pixels.
// Pointer positions arrive divided by the scale and are multiplied back, so
// a position a hair below a pixel's edge (rounding) is at the edge.
std::int64_t devicePixelAt(double devicePosition);

// A pointer position in device pixels, rid of that rounding: the pointer
// sits on whole device pixels, and a position within a millionth of one is
// it.
double snapToDevice(double devicePosition);

// A position as the single-precision value the handlers get, never below
// the exact one: rounded down, a pointer on a pixel's edge would name the
// pixel before it.
float pointerValue(double position);

// The width in device pixels of a pen `logicalWidth` pixels wide: at least
// one device pixel, so a line never vanishes at a scale below 1.
int devicePenWidth(int logicalWidth, double scale);

// The design unit of every window and control: a twip is 1/20 of a point.
inline constexpr double kTwipsPerInch = 1440;

// Twips (kTwipsPerInch per logical inch) per device pixel: 15 at 96 dpi, 7.5
// at 200 %.
double twipsPerDevicePixel(double logicalDpi, double scale);

// A design size in twips as whole device pixels, rounded half to even.
int twipsToDevicePixels(double twips, double logicalDpi, double scale);

} // namespace platform
