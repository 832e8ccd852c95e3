// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/stale_area.h"

namespace platform::host {

namespace {

// A buffer the compositor holds for many frames gathers the changes of all
// of them: past this many parts they become one.
constexpr std::size_t kMaxParts = 8;

// Past this many rectangles a further union costs more than copying the
// bounding box would.
constexpr int kMaxRects = 256;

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

} // namespace platform::host
