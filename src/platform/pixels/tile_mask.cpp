// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pixels/tile_mask.h"

#include <algorithm>

namespace platform {

// Keeps one byte per tile, row by row, and a running count of the set ones, so emptiness is known
// without a scan. The size given to reset fixes the grid, rounded up so that a partial edge tile
// counts (100 pixels wide gives 2 columns), and drops earlier marks. Marking rounds outwards to
// tiles and unmarking inwards, so the set may cover more than was marked.
void TileMask::reset(QSize size)
{
    size_ = size;
    cols_ = (size.width() + kTile - 1) / kTile;
    rows_ = (size.height() + kTile - 1) / kTile;
    tiles_.assign(std::size_t(std::max(0, cols_ * rows_)), 0);
    count_ = 0;
}

void TileMask::mark(const QRect &rect)
{
    const QRect r = rect.intersected(QRect(QPoint(0, 0), size_));
    if (r.isEmpty())
        return;
    for (int ty = r.top() / kTile; ty <= r.bottom() / kTile; ++ty) {
        for (int tx = r.left() / kTile; tx <= r.right() / kTile; ++tx) {
            unsigned char &t = tiles_[std::size_t(ty * cols_ + tx)];
            // Counted only on the change from 0 to 1, so overlapping rectangles leave count_ equal
            // to the number of set tiles.
            if (!t) {
                t = 1;
                ++count_;
            }
        }
    }
}

void TileMask::unmark(const QRect &rect)
{
    const QRect r = rect.intersected(QRect(QPoint(0, 0), size_));
    if (r.isEmpty() || count_ == 0)
        return;
    for (int ty = r.top() / kTile; ty <= r.bottom() / kTile; ++ty) {
        for (int tx = r.left() / kTile; tx <= r.right() / kTile; ++tx) {
            // Clipped as r is: at width 100 the second column spans 64 to 99, and left reaching to
            // 127 it could never lie inside r.
            const QRect tile = QRect(tx * kTile, ty * kTile, kTile, kTile)
                                   .intersected(QRect(QPoint(0, 0), size_));
            unsigned char &t = tiles_[std::size_t(ty * cols_ + tx)];
            if (t && r.contains(tile)) {
                t = 0;
                --count_;
            }
        }
    }
}

void TileMask::clear()
{
    std::fill(tiles_.begin(), tiles_.end(), 0);
    count_ = 0;
}

QRegion TileMask::region() const
{
    return region(QRect(QPoint(0, 0), size_));
}

QRegion TileMask::region(const QRect &rect) const
{
    QRegion out;
    const QRect r = rect.intersected(QRect(QPoint(0, 0), size_));
    if (r.isEmpty() || count_ == 0)
        return out;
    // Runs of marked tiles on a tile row become one rectangle each.
    for (int ty = r.top() / kTile; ty <= r.bottom() / kTile; ++ty) {
        int runStart = -1;
        const int last = r.right() / kTile;
        for (int tx = r.left() / kTile; tx <= last + 1; ++tx) {
            // The step past last reads no tile and counts as off, which closes a run that reaches
            // the right edge.
            const bool on = tx <= last && tiles_[std::size_t(ty * cols_ + tx)];
            if (on && runStart < 0)
                runStart = tx;
            if (!on && runStart >= 0) {
                out += QRect(runStart * kTile, ty * kTile, (tx - runStart) * kTile, kTile)
                           .intersected(r);
                runStart = -1;
            }
        }
    }
    return out;
}

} // namespace platform
