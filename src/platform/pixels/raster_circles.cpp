// SPDX-License-Identifier: GPL-3.0-or-later
// Circles, discs and rings: rows of pixels measured from the centre pixel.
#include "platform/pixels/raster.h"

#include "platform/pixels/rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::raster {

namespace {

// One or two runs |dx| in [from, to] of row y around column cx.
void mirrored(Target &t, std::int64_t y, std::int64_t cx, std::int64_t from, std::int64_t to,
              QRgb colour)
{
    if (from > to)
        return;
    if (from == 0) {
        t.span(y, cx - to, cx + to, colour);
        return;
    }
    t.span(y, cx - to, cx - from, colour);
    t.span(y, cx + from, cx + to, colour);
}

// Largest distance worth keeping: beyond it nothing can reach the image.
constexpr double kFarPixels = double(std::int64_t(1) << 42);

} // namespace

void ring(Target &t, std::int64_t cx, std::int64_t cy, double inner, double outer, QRgb colour,
          const Dash &dash, double radius)
{
    if (!(outer >= 0))
        return;
    outer = std::min(outer, kFarPixels);
    const std::int64_t j1 = ceilIn(double(cy) - outer, 0, t.height());
    const std::int64_t j2 = floorIn(double(cy) + outer, -1, t.height() - 1);
    for (std::int64_t j = j1; j <= j2; ++j) {
        const double dy = double(j - cy);
        const double o2 = outer * outer - dy * dy;
        if (o2 <= 0)
            continue;
        // d < outer: the largest |dx| below sqrt(o2).
        const std::int64_t to = ceilIn(std::sqrt(o2), 1, std::int64_t(kFarPixels)) - 1;
        std::int64_t from = 0;
        const double i2 = inner * inner - dy * dy;
        if (inner > 0 && i2 > 0)
            from = ceilIn(std::sqrt(i2), 0, std::int64_t(kFarPixels) + 1);
        if (dash.isSolid()) {
            mirrored(t, j, cx, from, to, colour);
            continue;
        }
        // Dash position: the distance along the circle of `radius`, as
        // thinCircle measures it.
        for (std::int64_t d = from; d <= to; ++d)
            for (const std::int64_t dx : {-d, d}) {
                const std::int64_t x = cx + dx;
                if (x < 0 || x >= t.width() || (d == 0 && dx < 0))
                    continue;
                double angle = std::atan2(double(cy - j), double(dx));
                if (angle < 0)
                    angle += 2 * std::numbers::pi;
                if (dash.on(std::int64_t(angle * radius)))
                    t.pixel(x, j, colour);
            }
    }
    t.cut();
}

void disc(Target &t, std::int64_t cx, std::int64_t cy, double radius, QRgb colour)
{
    if (!(radius >= 0))
        return;
    radius = std::min(radius, kFarPixels);
    const std::int64_t j1 = ceilIn(double(cy) - radius, 0, t.height());
    const std::int64_t j2 = floorIn(double(cy) + radius, -1, t.height() - 1);
    for (std::int64_t j = j1; j <= j2; ++j) {
        const double dy = double(j - cy);
        const double h2 = radius * radius - dy * dy;
        if (h2 >= 0)
            mirrored(t, j, cx, 0, floorIn(std::sqrt(h2), 0, std::int64_t(kFarPixels)), colour);
    }
    t.cut();
}

void thinCircle(Target &t, std::int64_t cx, std::int64_t cy, double r, QRgb colour,
                const Dash &dash)
{
    if (!(r >= 0))
        return;
    r = std::min(r, kFarPixels);
    const double r2 = r * r;
    const std::int64_t far = std::int64_t(kFarPixels);
    const std::int64_t j1 = ceilIn(double(cy) - r - 1, 0, t.height());
    const std::int64_t j2 = floorIn(double(cy) + r + 1, -1, t.height() - 1);
    auto put = [&](std::int64_t j, std::int64_t from, std::int64_t to) {
        if (dash.isSolid()) {
            mirrored(t, j, cx, from, to, colour);
            return;
        }
        // Dash position: the distance along the circumference.
        const double dy = double(cy - j);
        for (std::int64_t d = from; d <= to; ++d) {
            for (const std::int64_t dx : {-d, d}) {
                const std::int64_t x = cx + dx;
                if (x < 0 || x >= t.width() || (d == 0 && dx < 0))
                    continue;
                double angle = std::atan2(dy, double(dx));
                if (angle < 0)
                    angle += 2 * std::numbers::pi;
                if (dash.on(std::int64_t(angle * r)))
                    t.pixel(x, j, colour);
            }
        }
    };
    // Each row's runs lie near cx - dx and cx + dx.
    auto prefetchRow = [&](std::int64_t j) {
        const double dy = double(j - cy);
        const std::int64_t dx = floorIn(std::sqrt(std::max(0.0, r2 - dy * dy)), 0, far);
        t.prefetch(j, cx - dx);
        t.prefetch(j, cx + dx);
    };
    for (std::int64_t j = j1; j < std::min(j2 + 1, j1 + kRowsAhead); ++j)
        prefetchRow(j);
    for (std::int64_t j = j1; j <= j2; ++j) {
        if (j + kRowsAhead <= j2)
            prefetchRow(j + kRowsAhead);
        const double dy = std::abs(double(j - cy));
        // Rows near the left and right: one pixel, at the rounded distance.
        if (r2 >= dy * dy) {
            const std::int64_t dx = floorIn(std::sqrt(r2 - dy * dy) + 0.5, 0, far);
            if (double(dx) >= dy)
                put(j, dx, dx);
        }
        // Near the top and bottom: the columns whose rounded height is this row.
        const double hi2 = r2 - (dy - 0.5) * (dy - 0.5);
        const double lo2 = r2 - (dy + 0.5) * (dy + 0.5);
        if (hi2 >= 0) {
            const std::int64_t to =
                std::min(floorIn(std::sqrt(hi2), 0, far), clampToInt(dy, 0, far));
            const std::int64_t from = lo2 < 0 ? 0 : floorIn(std::sqrt(lo2), 0, far) + 1;
            if (from <= to)
                put(j, from, to);
        }
    }
    t.cut();
}

} // namespace platform::raster
