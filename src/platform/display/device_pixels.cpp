// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/device_pixels.h"

#include "platform/display/native_screen.h"
#include "platform/pixels/rounding.h"

#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {
// Pointer positions come as device pixels divided by the scale, in double
// precision, and are multiplied back.
constexpr double kSnap = 1e-6;
} // namespace

ScreenPixels ScreenPixels::of(const QScreen *screen)
{
    ScreenPixels s;
    if (!screen)
        return s;
    s.scale = screen->devicePixelRatio();
    s.logicalOrigin = screen->geometry().topLeft();
    s.device = nativeScreenGeometry(screen);
    if (s.device.isEmpty()) {
        // Qt keeps a screen's top-left in device pixels and divides only
        // its size by the scale.
        const QSize logical = screen->geometry().size();
        s.device = QRect(s.logicalOrigin, QSize(int(std::lround(logical.width() * s.scale)),
                                                int(std::lround(logical.height() * s.scale))));
    }
    return s;
}

double ScreenPixels::toDeviceX(double x) const
{
    return (x - logicalOrigin.x()) * scale + device.x();
}

double ScreenPixels::toDeviceY(double y) const
{
    return (y - logicalOrigin.y()) * scale + device.y();
}

QRect ScreenPixels::toDevice(const QRect &logical) const
{
    // Edges, not sizes: the right edge is left + width.
    const int l = roundHalfEven(toDeviceX(logical.x()));
    const int t = roundHalfEven(toDeviceY(logical.y()));
    const int r = roundHalfEven(toDeviceX(double(logical.x()) + logical.width()));
    const int b = roundHalfEven(toDeviceY(double(logical.y()) + logical.height()));
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1)).intersected(device);
}

QRectF ScreenPixels::toLogical(const QRect &d) const
{
    return QRectF((d.x() - device.x()) / scale + logicalOrigin.x(),
                  (d.y() - device.y()) / scale + logicalOrigin.y(), d.width() / scale,
                  d.height() / scale);
}

double snapToDevice(double v)
{
    const double whole = std::round(v);
    return std::abs(v - whole) < kSnap ? whole : v;
}

std::int64_t devicePixelAt(double v)
{
    const double p = std::floor(snapToDevice(v));
    if (std::isnan(p))
        return 0;
    // Far beyond any screen, and far from the integer range's end.
    return std::int64_t(std::clamp(p, -1e15, 1e15));
}

float pointerValue(double v)
{
    float f = float(v);
    if (double(f) < v)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

int devicePenWidth(int logicalWidth, double scale)
{
    return std::max(1, int(std::lround(std::clamp(logicalWidth * scale, 0.0, 1e6))));
}

double twipsPerDevicePixel(double logicalDpi, double scale)
{
    return kTwipsPerInch / (logicalDpi * scale);
}

int twipsToDevicePixels(double twips, double logicalDpi, double scale)
{
    return roundHalfEven(twips / twipsPerDevicePixel(logicalDpi, scale));
}

} // namespace platform
