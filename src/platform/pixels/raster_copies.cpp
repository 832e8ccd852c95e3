// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of pictures onto a drawing target: scaled to a rectangle, or
// pixel for pixel over a region.
#include "platform/pixels/raster.h"

#include "platform/pixels/frozen_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::raster {

void copyScaled(Target &t, const QImage &picture, const QRect &src, std::int64_t dx,
                std::int64_t dy, std::int64_t dw, std::int64_t dh)
{
    if (dw <= 0 || dh <= 0 || src.width() <= 0 || src.height() <= 0)
        return;
    const std::int64_t x1 = std::max<std::int64_t>(dx, 0);
    const std::int64_t x2 = std::min<std::int64_t>(dx + dw - 1, t.width() - 1);
    const std::int64_t y1 = std::max<std::int64_t>(dy, 0);
    const std::int64_t y2 = std::min<std::int64_t>(dy + dh - 1, t.height() - 1);
    if (x1 > x2 || y1 > y2)
        return;
    // Source column and row of each destination pixel's centre.
    auto sourceOf = [](std::int64_t d, std::int64_t origin, std::int64_t size, int s0, int ss) {
        if (size == ss)
            return std::int64_t(s0) + (d - origin);
        return std::int64_t(s0)
            + std::int64_t(std::floor((double(d - origin) + 0.5) * ss / double(size)));
    };
    std::vector<int> columns;
    columns.reserve(std::size_t(x2 - x1 + 1));
    for (std::int64_t x = x1; x <= x2; ++x) {
        const std::int64_t s = sourceOf(x, dx, dw, src.x(), src.width());
        columns.push_back(s >= 0 && s < picture.width() ? int(s) : -1);
    }
    const bool plain = dw == src.width();
    // Unscaled, the columns that lie on the picture are one run, the same
    // for every row.
    std::int64_t plainFirst = -1, plainLast = -1;
    if (plain) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (columns[k] >= 0) {
                if (plainFirst < 0)
                    plainFirst = std::int64_t(k);
                plainLast = std::int64_t(k);
            }
        }
        if (plainFirst < 0)
            return;
    }
    for (std::int64_t y = y1; y <= y2; ++y) {
        const std::int64_t sy = sourceOf(y, dy, dh, src.y(), src.height());
        if (sy < 0 || sy >= picture.height())
            continue;
        const QRgb *in = reinterpret_cast<const QRgb *>(picture.constScanLine(int(sy)));
        if (plain) {
            t.copyRow(int(y), int(x1 + plainFirst), int(x1 + plainLast),
                      in + columns[std::size_t(plainFirst)]);
            if ((y - y1) % kChunk == kChunk - 1)
                t.cut();
            continue;
        }
        std::int64_t first = -1, last = -1;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (columns[k] >= 0 && t.set(int(x1 + std::int64_t(k)), int(y), in[columns[k]])) {
                if (first < 0)
                    first = std::int64_t(k);
                last = std::int64_t(k);
            }
        }
        if (first < 0)
            continue;
        t.touch(QRect(int(x1 + first), int(y), int(last - first + 1), 1));
        if ((y - y1) % kChunk == kChunk - 1)
            t.cut();
    }
    t.cut();
}

namespace {

// Up to this many pixels across, a rectangle (the side of a frame) is
// copied pixel by pixel rather than by a library call per row.
constexpr int kNarrow = 4;

void fetchAhead(const uchar *p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
}

// Each row of a narrow rectangle lies a picture's width from the next: its
// own cache line, on a wide picture its own page. Rows ahead are asked for
// early, in both pictures, so that their fetches overlap.
void copyNarrow(uchar *dbits, qsizetype dbpl, const uchar *sbits, qsizetype sbpl, const QRect &r)
{
    const qsizetype at = qsizetype(r.left()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        if (const int ahead = y + kRowsAhead; ahead <= r.bottom()) {
            fetchAhead(sbits + ahead * sbpl + at);
            fetchAhead(dbits + ahead * dbpl + at);
        }
        auto *d = reinterpret_cast<QRgb *>(dbits + y * dbpl + at);
        const auto *s = reinterpret_cast<const QRgb *>(sbits + y * sbpl + at);
        for (int x = 0; x < r.width(); ++x)
            d[x] = s[x];
    }
}

} // namespace

void copyRegion(QImage &dst, const QImage &src, const QRegion &region)
{
    const QRect bounds = dst.rect().intersected(src.rect());
    if (region.isEmpty() || bounds.isEmpty())
        return;
    FrozenPixels::ownBeforeWriting(dst);
    uchar *dbits = dst.bits();
    const uchar *sbits = src.constBits();
    const qsizetype dbpl = dst.bytesPerLine();
    const qsizetype sbpl = src.bytesPerLine();
    for (const QRect &rr : region) {
        const QRect r = rr.intersected(bounds);
        if (r.isEmpty())
            continue;
        if (r.width() <= kNarrow) {
            copyNarrow(dbits, dbpl, sbits, sbpl, r);
            continue;
        }
        const std::size_t bytes = std::size_t(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(dbits + y * dbpl + r.left() * 4, sbits + y * sbpl + r.left() * 4, bytes);
    }
}

} // namespace platform::raster
