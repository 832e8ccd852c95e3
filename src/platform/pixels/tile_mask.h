// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>

#include <vector>

namespace platform {

// A coarse set of pixels: which 64 x 64 tiles were touched. Marking costs
// the tiles a rectangle covers, however many rectangles accumulate, so a long
// stroke of small segments stays cheap to remember and to restore.
class TileMask
{
public:
    static constexpr int kTile = 64;

    void reset(QSize size);
    void mark(const QRect &rect);
    void clear();
    bool isEmpty() const { return count_ == 0; }
    // The marked tiles, as a region of whole tiles clipped to the size.
    QRegion region() const;
    // The marked tiles that intersect `rect`, clipped to it.
    QRegion region(const QRect &rect) const;
    void unmark(const QRect &rect); // tiles lying wholly inside rect

private:
    QSize size_;
    int cols_ = 0;
    int rows_ = 0;
    int count_ = 0;
    std::vector<unsigned char> tiles_;
};

} // namespace platform
