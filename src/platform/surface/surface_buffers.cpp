// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/surface/surface_buffers.h"

#include "platform/pixels/frozen_pixels.h"
#include "platform/pixels/picture_history.h"

#include <cstring>

namespace platform {

namespace {

// Many small rectangles make region arithmetic slow; past this many, the
// bounding box is the honest, cheap answer.
constexpr int kMaxRects = 32;

void simplify(QRegion &region)
{
    if (region.rectCount() > kMaxRects)
        region = QRegion(region.boundingRect());
}

bool samePixels(const QImage &a, const QImage &b, const QRect &rect)
{
    const std::size_t bytes = std::size_t(rect.width()) * sizeof(QRgb);
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y)) + rect.left();
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y)) + rect.left();
        if (std::memcmp(ra, rb, bytes) != 0)
            return false;
    }
    return true;
}

} // namespace

QImage SurfaceBuffers::blank(QSize size) const
{
    QImage image(size, kFormat);
    image.setDevicePixelRatio(ratio_);
    image.fill(toQColor(background_));
    return image;
}

const QImage &SurfaceBuffers::shown() const
{
    return screen_.isNull() || divergence_.isEmpty() ? persistent_ : screen_;
}

QRegion SurfaceBuffers::fit(QSize size)
{
    if (size.isEmpty()) {
        // A surface of no area holds no picture; an older, larger one must
        // not be read back as this surface's image.
        return persistent_.isNull() ? QRegion() : replace(QImage(), persistent_.cacheKey());
    }
    if (!persistent_.isNull() && persistent_.size() == size)
        return {};
    // A resized surface keeps what fits and shows the background elsewhere.
    QImage grown = blank(size);
    if (!persistent_.isNull())
        raster::copyRegion(grown, persistent_, QRegion(grown.rect()));
    return replace(grown, persistent_.cacheKey());
}

QImage &SurfaceBuffers::open(Layer layer)
{
    if (layer == Layer::Persistent)
        return persistent_;
    if (screen_.isNull() || screen_.size() != persistent_.size()) {
        // Shared until the first pixel drawn detaches it.
        screen_ = persistent_;
        stale_ = QRegion();
        divergence_.reset(persistent_.size());
    } else if (!stale_.isEmpty()) {
        if (screen_.cacheKey() != persistent_.cacheKey())
            raster::copyRegion(screen_, persistent_, stale_);
        stale_ = QRegion();
    }
    return screen_;
}

// Pixels that already have their colour need no drawing and no repaint,
// except in the persistent image while screen drawing differs from it:
// drawing there still shows the persistent image in place of the strokes.
bool SurfaceBuffers::skipsUnchanged(Layer layer) const
{
    return layer == Layer::Screen || screen_.isNull() || divergence_.isEmpty();
}

QRegion SurfaceBuffers::finish(Layer layer, const raster::Target &target, qint64 before)
{
    if (!target.touched())
        return {};
    const QRegion damage = target.damage();
    if (layer == Layer::Persistent) {
        noteChange(before, damage);
        showPersistent(damage);
    } else {
        for (const QRect &r : damage)
            divergence_.mark(r);
    }
    return damage;
}

void SurfaceBuffers::noteChange(qint64 before, const QRegion &region)
{
    PictureHistory::record(before, persistent_.cacheKey(), region);
    sinceSource_ += region;
    simplify(sinceSource_);
}

// The persistent image changed in `region`: the screen shows it there.
void SurfaceBuffers::showPersistent(const QRegion &region)
{
    if (screen_.isNull())
        return;
    if (divergence_.isEmpty()) {
        stale_ += region;
        simplify(stale_);
        return;
    }
    raster::copyRegion(screen_, persistent_, region);
    for (const QRect &r : region)
        divergence_.unmark(r);
}

QRegion SurfaceBuffers::restore(const QRegion &region)
{
    if (screen_.isNull() || divergence_.isEmpty() || region.isEmpty())
        return {};
    QRegion dirty;
    for (const QRect &r : region)
        dirty += divergence_.region(r);
    if (dirty.isEmpty())
        return {};
    raster::copyRegion(screen_, persistent_, dirty);
    for (const QRect &r : region)
        divergence_.unmark(r);
    checkInvariant();
    return dirty;
}

QRegion SurfaceBuffers::replace(const QImage &image)
{
    return replace(image, persistent_.cacheKey());
}

// `lineage` is the version the new image was made from; it is recorded as
// changed everywhere.
QRegion SurfaceBuffers::replace(const QImage &image, qint64 lineage)
{
    persistent_ = image;
    PictureHistory::record(lineage, persistent_.cacheKey(), QRegion(persistent_.rect()));
    sourceKey_ = 0;
    sinceSource_ = QRegion();
    screen_ = QImage();
    stale_ = QRegion();
    divergence_.reset(persistent_.size());
    checkInvariant();
    return QRegion(persistent_.rect());
}

QRegion SurfaceBuffers::clear()
{
    if (persistent_.isNull())
        return {};
    const qint64 before = persistent_.cacheKey();
    if (persistent_.isDetached() && !FrozenPixels::isFrozen(persistent_)) {
        persistent_.fill(toQColor(background_));
        return replace(persistent_, before);
    }
    // Shared with another surface, or a frozen screen picture (which a fill
    // would copy first): a fresh image instead of a copy.
    return replace(blank(persistent_.size()), before);
}

void SurfaceBuffers::release()
{
    persistent_ = QImage();
    screen_ = QImage();
    divergence_ = TileMask();
    stale_ = QRegion();
    sourceKey_ = 0;
    sinceSource_ = QRegion();
    checkInvariant();
}

QRegion SurfaceBuffers::setPicture(const QImage &pictureIn, QSize size, bool takesPictureSize,
                                   const QRegion &overwritten)
{
    const qint64 key = pictureIn.cacheKey();
    if (pictureIn.isNull()) {
        // No picture: a blank surface in the background colour.
        const qint64 before = persistent_.cacheKey();
        persistent_ = QImage();
        return size.isEmpty() ? replace(QImage(), before) : fit(size);
    }
    QImage picture = pictureIn;
    if (picture.format() != kFormat) {
        picture = pictureIn.convertToFormat(kFormat);
        PictureHistory::record(key, picture.cacheKey(), QRegion());
    }
    if (!takesPictureSize && persistent_.size() == picture.size() && hasPicture()) {
        QRegion changed;
        if (key == persistent_.cacheKey() || PictureHistory::changes(sourceKey_, key, &changed))
            return adoptLaterVersion(picture, key, changed, overwritten, size);
    }

    const qint64 before = persistent_.cacheKey();
    QRegion shown;
    if (picture.size() == size || takesPictureSize || size.isEmpty()) {
        shown = replace(picture, before);
    } else {
        QImage sized = blank(size);
        raster::copyRegion(sized, picture, QRegion(sized.rect()));
        shown = replace(sized, key);
    }
    if (persistent_.size() == picture.size())
        PictureHistory::record(key, persistent_.cacheKey(), QRegion());
    sourceKey_ = key;
    return shown;
}

// A later version of the picture shown now: only what changed there, and
// what was drawn here since, differs. It is copied into this surface's own
// pixels rather than shared: a shared buffer would make the source's next
// change copy all of it. Pixels this surface shares with another holder (a
// capture the canvas shows too) would be copied whole by the first write,
// though: those are let go, and the picture is shared instead, which leaves
// the same pixels.
QRegion SurfaceBuffers::adoptLaterVersion(const QImage &picture, qint64 key,
                                          const QRegion &changed, const QRegion &overwritten,
                                          QSize size)
{
    const QRegion region = changed.united(sinceSource_);
    // Left for the caller to draw over: until then they differ from the
    // picture, and are remembered as changed since it.
    QRegion kept;
    if (persistent_.isDetached()) {
        kept = region.intersected(overwritten);
        raster::copyRegion(persistent_, picture, kept.isEmpty() ? region : region.subtracted(kept));
        PictureHistory::record(key, persistent_.cacheKey(), kept);
    } else {
        persistent_ = picture;
    }
    sourceKey_ = key;
    sinceSource_ = kept;
    showPersistent(region);
    // Assigning a picture removes screen drawing everywhere.
    return restore(QRegion(QRect(QPoint(0, 0), size))).united(region);
}

bool SurfaceBuffers::consistent() const
{
    if (screen_.isNull())
        return stale_.isEmpty() && divergence_.isEmpty();
    if (screen_.size() != persistent_.size() || !(stale_.isEmpty() || divergence_.isEmpty()))
        return false;
    if (screen_.constBits() == persistent_.constBits())
        return true;
    const QRegion agree = QRegion(persistent_.rect()).subtracted(divergence_.region()).subtracted(stale_);
    for (const QRect &r : agree)
        if (!samePixels(screen_, persistent_, r))
            return false;
    return true;
}

} // namespace platform
