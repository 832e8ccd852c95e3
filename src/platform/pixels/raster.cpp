// SPDX-License-Identifier: GPL-3.0-or-later
// Lines, frames and boxes. The drawing target is in raster_target.cpp,
// circles in raster_circles.cpp, copies of pictures in raster_copies.cpp.
#include "platform/pixels/raster.h"

#include "platform/pixels/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace platform::raster {

namespace {

// The first and last of the steps 0..n of a line walked from `major0` in
// direction `sMajor` (±1) whose major coordinate lies inside 0..limit-1:
// only those are walked, however far off the image the line reaches.
std::pair<std::int64_t, std::int64_t> stepsOnImage(std::int64_t major0, int sMajor,
                                                   std::int64_t n, std::int64_t limit)
{
    if (sMajor > 0)
        return {std::max<std::int64_t>(0, -major0), std::min<std::int64_t>(n, limit - 1 - major0)};
    return {std::max<std::int64_t>(0, major0 - (limit - 1)), std::min<std::int64_t>(n, major0)};
}

// The part of row yc (a row of pixel centres) inside the disc of radius r
// around (cx, cy), as an interval of x; false when the row misses it. A
// wide line's ends and the disc a following segment skips are both measured
// here, so that they agree to the last bit.
bool discRow(double cx, double cy, double r, double yc, double &lo, double &hi)
{
    const double h2 = r * r - (yc - cy) * (yc - cy);
    if (!(h2 >= 0))
        return false;
    lo = cx - std::sqrt(h2);
    hi = cx + std::sqrt(h2);
    return true;
}

// The part of row y (pixel centres at y + 0.5) inside the capsule of radius r
// around segment a-b, as an interval of x; false when the row misses it.
bool capsuleRow(double ax, double ay, double bx, double by, double r, double yc, double &lo,
                double &hi)
{
    bool any = false;
    auto add = [&](double l, double h) {
        if (l > h)
            return;
        lo = any ? std::min(lo, l) : l;
        hi = any ? std::max(hi, h) : h;
        any = true;
    };
    for (auto [cx, cy] : {std::pair{ax, ay}, std::pair{bx, by}}) {
        double l = 0, h = 0;
        if (discRow(cx, cy, r, yc, l, h))
            add(l, h);
    }
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    if (len2 > 0) {
        // With u = x - ax and v = yc - ay: 0 <= (u dx + v dy) / len2 <= 1 and
        // |u dy - v dx| / len <= r, each a bound on u.
        const double v = yc - ay;
        const double len = std::sqrt(len2);
        double ulo = -HUGE_VAL, uhi = HUGE_VAL;
        bool empty = false;
        auto bound = [&](double coef, double a, double b) {
            if (coef == 0) {
                empty = empty || !(a <= 0 && 0 <= b);
                return;
            }
            double l = a / coef, h = b / coef;
            if (coef < 0)
                std::swap(l, h);
            ulo = std::max(ulo, l);
            uhi = std::min(uhi, h);
        };
        bound(dx, -v * dy, len2 - v * dy);
        bound(dy, v * dx - r * len, v * dx + r * len);
        if (!empty)
            add(ax + ulo, ax + uhi);
    }
    return any;
}

// The pixels of one straight edge, set one at a time (a dotted frame), and
// the damage they leave: one rectangle per edge, as a run of span() calls
// would leave, without a rectangle union per pixel (a rubber band on a 4K
// screen has thousands of dots, redrawn on every pointer move).
class EdgeDamage
{
public:
    explicit EdgeDamage(Target &t)
        : t_(t)
    {
    }
    ~EdgeDamage()
    {
        if (x1_ <= x2_)
            t_.touch(QRect(QPoint(x1_, y1_), QPoint(x2_, y2_)));
        t_.cut();
    }
    EdgeDamage(const EdgeDamage &) = delete;
    EdgeDamage &operator=(const EdgeDamage &) = delete;

    // (x, y) lies on the image.
    void pixel(std::int64_t x, std::int64_t y, QRgb colour)
    {
        const int px = int(x), py = int(y);
        if (!t_.set(px, py, colour))
            return;
        x1_ = std::min(x1_, px);
        x2_ = std::max(x2_, px);
        y1_ = std::min(y1_, py);
        y2_ = std::max(y2_, py);
    }

private:
    Target &t_;
    int x1_ = std::numeric_limits<int>::max(), y1_ = std::numeric_limits<int>::max();
    int x2_ = std::numeric_limits<int>::min(), y2_ = std::numeric_limits<int>::min();
};

} // namespace

Dash Dash::forStyle(int drawStyle)
{
    // Run lengths in pixels, drawn and skipped in turn.
    static const std::vector<int> kRuns[] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    if (drawStyle < 1 || drawStyle > 4)
        return Dash();
    Dash d;
    bool on = true;
    for (int run : kRuns[drawStyle - 1]) {
        for (int i = 0; i < run; ++i, ++d.period_)
            if (on)
                d.mask_ |= 1u << d.period_;
        on = !on;
    }
    return d;
}

Dash Dash::stretched(double factor) const
{
    Dash d = *this;
    d.stretch_ = factor > 0 ? stretch_ * factor : stretch_;
    return d;
}

bool Dash::on(std::int64_t position) const
{
    if (period_ == 0)
        return true;
    if (stretch_ != 1)
        position = std::int64_t(std::floor(double(position) / stretch_));
    std::int64_t p = position % period_;
    if (p < 0)
        p += period_;
    return (mask_ >> p) & 1u;
}

DashWalk::DashWalk(const Dash &dash, std::int64_t position)
    : dash_(dash)
    , position_(position)
{
    if (dash.period_ == 0 || dash.stretch_ != 1)
        return;
    std::int64_t p = position % dash.period_;
    step_ = int(p < 0 ? p + dash.period_ : p);
}

std::int64_t thinLine(Target &t, std::int64_t ax, std::int64_t ay, std::int64_t bx,
                      std::int64_t by, QRgb colour, const Dash &dash, std::int64_t phase)
{
    const std::int64_t adx = std::abs(bx - ax), ady = std::abs(by - ay);
    const bool xMajor = adx >= ady;
    const std::int64_t n = std::max(adx, ady); // steps; n + 1 pixels
    const std::int64_t major0 = xMajor ? ax : ay, minor0 = xMajor ? ay : ax;
    const int sMajor = (xMajor ? bx - ax : by - ay) < 0 ? -1 : 1;
    const int sMinor = (xMajor ? by - ay : bx - ax) < 0 ? -1 : 1;
    const std::int64_t aMinor = xMajor ? ady : adx;
    const std::int64_t limit = xMajor ? t.width() : t.height();
    const std::int64_t minorLimit = xMajor ? t.height() : t.width();

    // Only the steps whose major coordinate lies on the image are walked.
    const auto [lo, hi] = stepsOnImage(major0, sMajor, n, limit);
    // The minor coordinate of step i is minor0 + round(i * aMinor / n),
    // halves rounding up: q + r / den with num = 2 i aMinor + n.
    const std::int64_t den = 2 * std::max<std::int64_t>(n, 1);
    std::int64_t num = 2 * lo * aMinor + n;
    std::int64_t q = num / den, rem = num % den;
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    auto flush = [&] {
        if (maxX >= minX)
            t.touch(QRect(QPoint(minX, minY), QPoint(maxX, maxY)));
        t.cut();
        maxX = minX - 1;
    };
    for (std::int64_t i = lo; i <= hi; ++i) {
        const std::int64_t major = major0 + sMajor * i;
        const std::int64_t minor = minor0 + sMinor * q;
        if (minor >= 0 && minor < minorLimit && dash.on(phase + i)) {
            const int x = int(xMajor ? major : minor), y = int(xMajor ? minor : major);
            if (t.set(x, y, colour)) {
                if (maxX < minX) {
                    minX = maxX = x;
                    minY = maxY = y;
                } else {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
        }
        if ((i - lo) % kChunk == kChunk - 1)
            flush();
        rem += 2 * aMinor;
        if (rem >= den) {
            rem -= den;
            ++q;
        }
    }
    flush();
    return phase + n;
}

void dashedLine(Target &t, std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                int width, QRgb colour, const Dash &dash, std::int64_t phase)
{
    const std::int64_t adx = std::abs(bx - ax), ady = std::abs(by - ay);
    const std::int64_t n = std::max(adx, ady);
    const bool xMajor = adx >= ady;
    // Across the line the pen covers `before` pixels before the walk's pixel
    // and `after` after it, as a wide line's pen does.
    const std::int64_t before = (width - 1) / 2, after = width / 2;
    const std::int64_t major0 = xMajor ? ax : ay, limit = xMajor ? t.width() : t.height();
    const int sMajor = (xMajor ? bx - ax : by - ay) < 0 ? -1 : 1;
    // Only the steps whose major coordinate lies on the image are walked.
    const auto [lo, hi] = stepsOnImage(major0, sMajor, n, limit);
    for (std::int64_t i = lo; i <= hi; ++i) {
        if (!dash.on(phase + i))
            continue;
        // Halves rounding up, as thinLine walks.
        const std::int64_t minor =
            n == 0 ? 0 : (2 * i * (xMajor ? ady : adx) + n) / (2 * n);
        const std::int64_t x = xMajor ? ax + sMajor * i : ax + ((bx < ax) ? -minor : minor);
        const std::int64_t y = xMajor ? ay + ((by < ay) ? -minor : minor) : ay + sMajor * i;
        // Across the line only: the dashes keep their length.
        if (xMajor)
            for (std::int64_t row = y - before; row <= y + after; ++row)
                t.pixel(x, row, colour);
        else
            t.span(y, x - before, x + after, colour);
        if ((i - lo) % kChunk == kChunk - 1)
            t.cut();
    }
    t.cut();
}

WideEnd wideLine(Target &t, double ax, double ay, double bx, double by, double width, QRgb colour,
                 const WideEnd *drawn)
{
    const double r = width / 2;
    const double top = std::min(ay, by) - r, bottom = std::max(ay, by) + r;
    const std::int64_t j1 = ceilIn(top - 0.5, 0, t.height());
    const std::int64_t j2 = floorIn(bottom - 0.5, -1, t.height() - 1);
    // Only a target that skips its own colour leaves pixels and damage as
    // they were when the known ones are left out.
    const bool joins = drawn && t.skipsUnchanged() && drawn->x == ax && drawn->y == ay
        && drawn->width == width && drawn->colour == colour;
    auto pixelsOf = [&t](double lo, double hi) {
        return std::pair{ceilIn(lo - 0.5, -1, t.width()), floorIn(hi - 0.5, -1, t.width())};
    };
    // The runs of a segment that follows on from another start near the
    // round end at b: that is where each row is read first.
    auto prefetchRow = [&](std::int64_t j) {
        double lo = 0, hi = 0;
        if (discRow(bx, by, r, double(j) + 0.5, lo, hi)) {
            const auto [x1, x2] = pixelsOf(lo, hi);
            t.prefetch(j, x1);
            t.prefetch(j, x2);
        }
    };
    for (std::int64_t j = j1; j < std::min(j2 + 1, j1 + kRowsAhead); ++j)
        prefetchRow(j);
    for (std::int64_t j = j1; j <= j2; ++j) {
        if (j + kRowsAhead <= j2)
            prefetchRow(j + kRowsAhead);
        const double yc = double(j) + 0.5;
        double lo = 0, hi = 0;
        if (capsuleRow(ax, ay, bx, by, r, yc, lo, hi)) {
            const auto [x1, x2] = pixelsOf(lo, hi);
            double klo = 0, khi = 0;
            if (joins && j >= drawn->firstRow && j <= drawn->lastRow
                && discRow(ax, ay, r, yc, klo, khi)) {
                // The disc lies inside the capsule: what is left of the row
                // is a run on either side of it.
                const auto [k1, k2] = pixelsOf(klo, khi);
                t.span(j, x1, std::min(x2, k1 - 1), colour);
                t.span(j, std::max(x1, k2 + 1), x2, colour);
            } else {
                t.span(j, x1, x2, colour);
            }
        }
        if ((j - j1) % kChunk == kChunk - 1)
            t.cut();
    }
    t.cut();
    return {bx, by, width, colour, j1, j2};
}

void thinFrame(Target &t, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
               QRgb colour, const Dash &dash, int depth)
{
    const std::int64_t w = x2 - x1, h = y2 - y1;
    if (depth > 1) {
        if (dash.isSolid()) {
            band(t, x1, y1, x2, y2, x1 + depth, y1 + depth, x2 - depth, y2 - depth, colour);
            return;
        }
        // Each position of the outline, as thinFrame walks it, reaches
        // `depth` pixels into the box (never past its far side).
        const std::int64_t dx = std::min<std::int64_t>(depth, w + 1) - 1;
        const std::int64_t dy = std::min<std::int64_t>(depth, h + 1) - 1;
        const std::int64_t W = t.width(), H = t.height();
        auto clampX = [&](std::int64_t v) { return std::clamp<std::int64_t>(v, -1, W); };
        auto clampY = [&](std::int64_t v) { return std::clamp<std::int64_t>(v, -1, H); };
        for (std::int64_t x = clampX(x1); x <= clampX(x2); ++x)
            if (dash.on(x - x1))
                box(t, x, y1, x, y1 + dy, colour);
        t.cut();
        for (std::int64_t y = clampY(y1 + 1); y <= clampY(y2); ++y)
            if (dash.on(w + (y - y1)))
                box(t, x2 - dx, y, x2, y, colour);
        t.cut();
        if (h > 0)
            for (std::int64_t x = clampX(x2 - 1); x >= clampX(x1); --x)
                if (dash.on(w + h + (x2 - x)))
                    box(t, x, y2 - dy, x, y2, colour);
        t.cut();
        if (w > 0)
            for (std::int64_t y = clampY(y2 - 1); y >= clampY(y1 + 1); --y)
                if (dash.on(2 * w + h + (y2 - y)))
                    box(t, x1, y, x1 + dx, y, colour);
        t.cut();
        return;
    }
    if (dash.isSolid()) {
        box(t, x1, y1, x2, y1, colour);
        t.cut();
        box(t, x1, y2, x2, y2, colour);
        t.cut();
        box(t, x1, y1, x1, y2, colour);
        t.cut();
        box(t, x2, y1, x2, y2, colour);
        t.cut();
        return;
    }
    const std::int64_t W = t.width(), H = t.height();
    // Clockwise from the top-left corner; each pixel's dash position is its
    // distance along the outline. Only the part of each side that lies on
    // the image is walked, from the position its first pixel there has.
    t.cut();
    if (y1 >= 0 && y1 < H) {
        EdgeDamage edge(t);
        const std::int64_t from = std::max<std::int64_t>(x1, 0), to = std::min(x2, W - 1);
        DashWalk dot(dash, from - x1);
        for (std::int64_t x = from; x <= to; ++x, dot.next())
            if (dot.on())
                edge.pixel(x, y1, colour);
    }
    // A side running down or up the image has each pixel on a row of its
    // own, a cache line (on a wide image a page) apart: rows ahead are
    // asked for early, so that their fetches overlap.
    if (x2 >= 0 && x2 < W) {
        EdgeDamage edge(t);
        const std::int64_t from = std::max<std::int64_t>(y1 + 1, 0), to = std::min(y2, H - 1);
        DashWalk dot(dash, w + (from - y1));
        for (std::int64_t y = from; y <= to; ++y, dot.next()) {
            t.prefetch(y + kRowsAhead, x2);
            if (dot.on())
                edge.pixel(x2, y, colour);
        }
    }
    if (h > 0 && y2 >= 0 && y2 < H) {
        EdgeDamage edge(t);
        const std::int64_t from = std::min(x2 - 1, W - 1), to = std::max<std::int64_t>(x1, 0);
        DashWalk dot(dash, w + h + (x2 - from));
        for (std::int64_t x = from; x >= to; --x, dot.next())
            if (dot.on())
                edge.pixel(x, y2, colour);
    }
    if (w > 0 && x1 >= 0 && x1 < W) {
        EdgeDamage edge(t);
        const std::int64_t from = std::min(y2 - 1, H - 1), to = std::max<std::int64_t>(y1 + 1, 0);
        DashWalk dot(dash, 2 * w + h + (y2 - from));
        for (std::int64_t y = from; y >= to; --y, dot.next()) {
            t.prefetch(y - kRowsAhead, x1);
            if (dot.on())
                edge.pixel(x1, y, colour);
        }
    }
}

void box(Target &t, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
         QRgb colour)
{
    x1 = std::max<std::int64_t>(x1, 0);
    y1 = std::max<std::int64_t>(y1, 0);
    x2 = std::min<std::int64_t>(x2, t.width() - 1);
    y2 = std::min<std::int64_t>(y2, t.height() - 1);
    for (std::int64_t y = y1; y <= y2; ++y)
        t.span(y, x1, x2, colour);
}

void band(Target &t, std::int64_t ox1, std::int64_t oy1, std::int64_t ox2, std::int64_t oy2,
          std::int64_t ix1, std::int64_t iy1, std::int64_t ix2, std::int64_t iy2, QRgb colour)
{
    if (ix1 > ix2 || iy1 > iy2) {
        box(t, ox1, oy1, ox2, oy2, colour);
        t.cut();
        return;
    }
    box(t, ox1, oy1, ox2, iy1 - 1, colour);
    t.cut();
    box(t, ox1, iy2 + 1, ox2, oy2, colour);
    t.cut();
    box(t, ox1, iy1, ix1 - 1, iy2, colour);
    t.cut();
    box(t, ix2 + 1, iy1, ox2, iy2, colour);
    t.cut();
}

} // namespace platform::raster
