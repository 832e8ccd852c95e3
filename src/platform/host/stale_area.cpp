// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/stale_area.h"

#include <algorithm>

namespace platform::host {

namespace {

// A buffer the compositor holds for many frames gathers the changes of all
// of them: past this many parts they become one.
constexpr std::size_t kMaxParts = 8;

// Past this many rectangles a further union costs more than copying the
// bounding box would.
constexpr int kMaxRects = 256;

constexpr int kColumn = 16;

QRegion unite(const std::vector<QRegion> &parts)
{
    QRegion all;
    for (const QRegion &part : parts) {
        all += part;
        if (all.rectCount() > kMaxRects)
            all = QRegion(all.boundingRect());
    }
    return all;
}

} // namespace

void StaleArea::setAll(const QRect &rect)
{
    whole_ = true;
    parts_.assign(1, QRegion(rect));
}

void StaleArea::add(const QRegion &region)
{
    if (region.isEmpty() || whole_)
        return; // all of it is drawn anyway
    parts_.push_back(region);
    if (parts_.size() > kMaxParts)
        parts_.assign(1, unite(parts_));
}

void StaleArea::clear()
{
    parts_.clear();
    whole_ = false;
}

QRegion StaleArea::united() const
{
    return unite(parts_);
}

QRegion widenToColumns(const QRegion &region, const QRect &bounds)
{
    // A region's rectangles come in bands, top to bottom, left to right
    // within each; widened, those of a band stay in order and only the ones
    // that now meet merge, so the bands are built without a union.
    std::vector<QRect> rects;
    rects.reserve(std::size_t(region.rectCount()));
    for (const QRect &r : region) {
        const QRect inside = r.intersected(bounds);
        if (inside.isEmpty())
            continue;
        const int left = std::max(bounds.left(), inside.left() / kColumn * kColumn);
        const int right = std::min(bounds.right(), (inside.right() / kColumn + 1) * kColumn - 1);
        const QRect wide(QPoint(left, inside.top()), QPoint(right, inside.bottom()));
        if (!rects.empty() && rects.back().top() == wide.top() &&
            rects.back().bottom() == wide.bottom() && rects.back().right() + 1 >= wide.left())
            rects.back().setRight(std::max(rects.back().right(), wide.right()));
        else
            rects.push_back(wide);
    }
    QRegion out;
    out.setRects(rects.data(), int(rects.size()));
    return out;
}

} // namespace platform::host
