// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pixels/shown_pixels.h"

namespace platform {

namespace {

// A region of more rectangles than this is not worth keeping: the pixels it
// saves are scattered, and every later step would walk it.
constexpr int kMostRectangles = 64;

} // namespace

QRegion ShownPixels::take(const QImage &picture, QPoint origin, const QRegion &area)
{
    if (picture.isNull() || picture.cacheKey() != key_ || origin != origin_) {
        key_ = picture.isNull() ? 0 : picture.cacheKey();
        origin_ = origin;
        shown_ = QRegion();
    }
    const QRegion lacking = area.subtracted(shown_);
    if (key_ != 0)
        shown_ += lacking;
    if (shown_.rectCount() > kMostRectangles)
        shown_ = QRegion();
    return lacking;
}

void ShownPixels::lose(const QRegion &area)
{
    shown_ -= area;
}

void ShownPixels::loseAll()
{
    shown_ = QRegion();
}

} // namespace platform
