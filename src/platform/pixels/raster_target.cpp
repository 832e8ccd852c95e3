// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing target: runs of pixels written into a picture, the pixels
// fetched (and a shared picture detached) only on the first real change, and
// the damage they leave.
#include "platform/pixels/raster.h"

#include "platform/pixels/frozen_pixels.h"

#include <algorithm>
#include <cstring>

namespace platform::raster {

Target::Target(QImage &image, bool skipUnchanged)
    : image_(image)
    , skipUnchanged_(skipUnchanged)
    , w_(image.width())
    , h_(image.height())
{
    if (skipUnchanged_) {
        read_ = image.constBits();
        readBpl_ = image.bytesPerLine();
    }
}

QRgb *Target::row(int y)
{
    if (y < 0 || y >= h_)
        return nullptr;
    if (!bits_) {
        // A frozen screen picture becomes a private mapping of itself; any
        // other shared picture is detached. Once either way.
        FrozenPixels::ownBeforeWriting(image_);
        bits_ = image_.bits();
        bpl_ = image_.bytesPerLine();
        readBpl_ = bpl_;
    }
    return reinterpret_cast<QRgb *>(bits_ + y * bpl_);
}

void Target::span(std::int64_t y, std::int64_t x1, std::int64_t x2, QRgb colour)
{
    if (y < 0 || y >= h_)
        return;
    x1 = std::max<std::int64_t>(x1, 0);
    x2 = std::min<std::int64_t>(x2, w_ - 1);
    if (skipUnchanged_) {
        // Reading does not detach: only a real change fetches the pixels.
        const QRgb *in = readRow(int(y));
        while (x1 <= x2 && in[x1] == colour)
            ++x1;
        while (x1 <= x2 && in[x2] == colour)
            --x2;
    }
    if (x1 > x2)
        return;
    QRgb *line = row(int(y));
    std::fill(line + x1, line + x2 + 1, colour);
    touchRow(int(y), int(x1), int(x2));
}

void Target::copyRow(int y, int x1, int x2, const QRgb *source)
{
    if (skipUnchanged_) {
        const QRgb *in = readRow(y);
        while (x1 <= x2 && in[x1] == source[0]) {
            ++x1;
            ++source;
        }
        while (x1 <= x2 && in[x2] == source[x2 - x1])
            --x2;
    }
    if (x1 > x2)
        return;
    std::memcpy(row(y) + x1, source, std::size_t(x2 - x1 + 1) * sizeof(QRgb));
    touchRow(y, x1, x2);
}

void Target::fill(const QRect &rect, QRgb colour)
{
    const QRect r = rect.intersected(QRect(0, 0, w_, h_));
    for (int y = r.top(); y <= r.bottom(); ++y)
        span(y, r.left(), r.right(), colour);
}

void Target::touch(const QRect &rect)
{
    chunk_ = chunk_.isNull() ? rect : chunk_.united(rect);
}

void Target::touchRow(int y, int x1, int x2)
{
    // The union of two valid rectangles, as touch() takes it, without the
    // out-of-line QRect::united per run.
    if (chunk_.isNull()) {
        chunk_.setCoords(x1, y, x2, y);
        return;
    }
    chunk_.setCoords(std::min(chunk_.left(), x1), std::min(chunk_.top(), y),
                     std::max(chunk_.right(), x2), std::max(chunk_.bottom(), y));
}

void Target::cut()
{
    if (chunk_.isNull())
        return;
    done_.push_back(chunk_);
    chunk_ = QRect();
}

QRegion Target::damage() const
{
    QRegion out;
    for (const QRect &r : done_)
        out += r;
    if (!chunk_.isNull())
        out += chunk_;
    return out;
}

} // namespace platform::raster
