// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

namespace platform::host {

// What of a layer's buffer must be drawn anew before it is shown again: the
// changes of every frame that went out since it was last shown, each kept
// apart.
//
// Why apart: the union of a few frames of a rubber band (a rectangle's four
// edges at each of a frame's sixteen places) has hundreds of rectangles,
// and past a few hundred the union costs more than copying its bounding
// box, which at 4K is half a megapixel of mostly unchanged pixels per
// frame. Kept apart, every frame's changes are copied as they are; where
// two overlap the same pixels are copied twice, from the same picture.
class StaleArea
{
public:
    // All of the buffer, `rect` (a new buffer, a new surface): nothing
    // added is kept until it is drawn.
    void setAll(const QRect &rect);
    // Adds the changes of one frame.
    void add(const QRegion &region);
    void clear();

    bool isEmpty() const { return parts_.empty(); }
    // Each frame's changes (possibly overlapping), to be drawn one by one.
    const std::vector<QRegion> &parts() const { return parts_; }
    // All of them as one region (a region with very many rectangles as its
    // bounding box), for drawing that is not to be done twice.
    QRegion united() const;

private:
    std::vector<QRegion> parts_;
    bool whole_ = false; // the one part is the whole buffer
};

// `region` with each rectangle widened to whole columns of 16 pixels (a
// 64-byte cache line of a 32-bit picture), inside `bounds`.
//
// Why: a row of a narrow rectangle costs a fetch of its own cache line (a
// page of its own at 4K), whatever its width; a rubber band's upright edges
// at a frame's sixteen places, a few pixels apart, are sixteen such fetches
// a row, and as hundreds of rectangles make every union slow. Widened, they
// meet in one rectangle a row. Copying more of the same picture changes no
// pixel.
QRegion widenToColumns(const QRegion &region, const QRect &bounds);

} // namespace platform::host
