// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pixels/colour.h"
#include "platform/pixels/raster.h"
#include "platform/pixels/tile_mask.h"

#include <QImage>
#include <QRegion>
#include <QSize>

#include <utility>

namespace platform {

// The pixels behind a drawing surface, kept apart from any window.
//
// The persistent image is what the surface keeps; the screen image is what
// it shows: the persistent image plus whatever was drawn on the screen alone.
// Keeping two whole images in step would copy a full screen on every change,
// so the screen image exists only once something was drawn on the screen
// alone, and of the two only the areas that may differ are remembered:
//
//   Without a screen image the screen shows the persistent image. With one,
//   both have the same size, and the screen image equals the persistent
//   image outside the tiles of `divergence_` and outside `stale_`. `stale_`
//   is empty while anything diverges: the persistent image is then shown as
//   it is, and copying it into the screen image waits for the next screen
//   drawing.
//
// consistent() checks exactly this; debug builds check it after every call.
//
// The persistent image also remembers the picture it was last given and what
// changed since (its lineage), so a later version of that picture is copied
// in part instead of whole.
//
// Calls that take a `size` get the size the surface has now; the images
// follow it when they are next needed. Every call that changes what is shown
// returns where, for the window to repaint.
class SurfaceBuffers
{
public:
    static constexpr QImage::Format kFormat = QImage::Format_RGB32;

    // Where a drawing call draws: into the persistent image, which the screen
    // then shows, or onto the screen alone.
    enum class Layer { Persistent, Screen };

    // The colour of area no picture covers. A system colour is looked up each
    // time new area is filled.
    void setBackground(Colour colour) { background_ = colour; }
    // How many device pixels make a logical one where the surface is shown:
    // the images made here say so, and pictures handed on keep saying it.
    void setPixelRatio(double ratio) { ratio_ = ratio; }

    // The persistent image; null until something needs it.
    const QImage &persistent() const { return persistent_; }
    bool hasImage() const { return !persistent_.isNull(); }
    // What the screen shows now.
    const QImage &shown() const;
    // True while the persistent image is an assigned picture plus drawing:
    // a new back colour then leaves it alone.
    bool hasPicture() const { return sourceKey_ != 0; }

    // Gives the persistent image the surface's size, keeping what fits and
    // filling new area with the background. A surface of no area has none.
    [[nodiscard]] QRegion fit(QSize size);

    // The one way pixels are drawn: opens the layer, hands `draw` a target
    // on it (raster::Target) and records what it changed.
    template <typename Draw>
    [[nodiscard]] QRegion draw(QSize size, Layer layer, Draw &&draw);

    // Screen-only drawing in `region` is gone; the persistent image shows.
    [[nodiscard]] QRegion restore(const QRegion &region);
    // The persistent image becomes `image`, shown everywhere.
    [[nodiscard]] QRegion replace(const QImage &image);
    // The persistent image becomes the background colour, shown everywhere.
    [[nodiscard]] QRegion clear();
    // Gives both images back: until something next needs the persistent
    // image there is none, and a new one starts as the background.
    void release();
    // Assigns a picture. `takesPictureSize`: the surface is about to take the
    // picture's size (AutoSize). A later version of the picture shown now is
    // copied only where the versions differ. Pixels in `overwritten` are
    // left as they are: the caller draws over all of them next, and copying
    // them first would only be undone (a lifted rectangle moved by a few
    // pixels lies mostly where it was).
    [[nodiscard]] QRegion setPicture(const QImage &picture, QSize size, bool takesPictureSize,
                                     const QRegion &overwritten = {});

    // The invariant above, pixels included.
    bool consistent() const;

private:
    QImage &open(Layer layer);
    bool skipsUnchanged(Layer layer) const;
    QRegion finish(Layer layer, const raster::Target &target, qint64 before);
    QRegion replace(const QImage &image, qint64 lineage);
    QRegion adoptLaterVersion(const QImage &picture, qint64 key, const QRegion &changed,
                              const QRegion &overwritten,
                              QSize size);
    void noteChange(qint64 before, const QRegion &region);
    void showPersistent(const QRegion &region);
    void checkInvariant() const { Q_ASSERT(consistent()); }

    QImage blank(QSize size) const;

    Colour background_ = kSystemWindowBackground;
    double ratio_ = 1;
    QImage persistent_;
    QImage screen_;
    TileMask divergence_;
    QRegion stale_;
    // Lineage: the picture last assigned, and what changed here since.
    qint64 sourceKey_ = 0;
    QRegion sinceSource_;
};

template <typename Draw>
QRegion SurfaceBuffers::draw(QSize size, Layer layer, Draw &&draw)
{
    QRegion changed = fit(size);
    if (persistent_.isNull())
        return changed;
    QImage &image = open(layer);
    const qint64 before = image.cacheKey();
    raster::Target target(image, skipsUnchanged(layer));
    std::forward<Draw>(draw)(target);
    const QRegion drawn = finish(layer, target, before);
    checkInvariant();
    return changed.isEmpty() ? drawn : changed.united(drawn);
}

} // namespace platform
