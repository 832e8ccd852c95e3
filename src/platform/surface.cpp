// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/surface.h"

#include "platform/rounding.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace platform {

namespace {

// Past this many rectangles the area waiting for repaint becomes its
// bounding box: region arithmetic on many small rectangles costs more than
// painting a few more pixels.
constexpr int kMaxRepaintRects = 64;

} // namespace

double screenTwipsPerPixel()
{
    static double tpp = 0;
    if (tpp == 0) {
        double dpi = 96;
        if (const QScreen *s = QGuiApplication::primaryScreen())
            dpi = s->logicalDotsPerInchX();
        if (!(dpi > 1))
            dpi = 96;
        tpp = 1440.0 / dpi;
    }
    return tpp;
}

Surface::Surface(Unit unit, QWidget *parent)
    : QWidget(parent)
    , unit_(unit)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    buffers_.setBackground(backColor_);
}

Surface::~Surface() = default;

double Surface::twipsPerPixel()
{
    return screenTwipsPerPixel();
}

double Surface::pixelsFrom(double v) const
{
    return unit_ == Unit::Twips ? v / twipsPerPixel() : v;
}

double Surface::unitsFrom(double px) const
{
    return unit_ == Unit::Twips ? px * twipsPerPixel() : px;
}

void Surface::setForeColor(Colour c)
{
    if (c == foreColor_)
        return;
    foreColor_ = c;
    Q_EMIT foreColorChanged(c);
}

void Surface::setBackColor(Colour c)
{
    if (c == backColor_)
        return;
    backColor_ = c;
    buffers_.setBackground(c);
    // A new back colour erases the drawing of a surface without a picture
    // (the palette's colour swatch): it then shows the colour alone.
    if (buffers_.hasPicture())
        return;
    if (!buffers_.hasImage()) {
        scheduleRepaint(QRegion(rect()));
        return;
    }
    scheduleRepaint(buffers_.clear());
}

// --- Buffers and repainting ------------------------------------------------------

void Surface::fitBuffers()
{
    scheduleRepaint(buffers_.fit(size()));
}

void Surface::restore(const QRegion &region)
{
    scheduleRepaint(buffers_.restore(region));
}

void Surface::restoreAll()
{
    restore(QRegion(rect()));
}

void Surface::scheduleRepaint(const QRegion &regionIn)
{
    if (regionIn.isEmpty())
        return;
    // The buffers may still be larger than a surface that just shrank.
    const QRegion region =
        rect().contains(regionIn.boundingRect()) ? regionIn : regionIn.intersected(rect());
    if (region.isEmpty())
        return;
    pendingRepaint_ += region;
    if (pendingRepaint_.rectCount() > kMaxRepaintRects)
        pendingRepaint_ = QRegion(pendingRepaint_.boundingRect());
    update(region);
}

// What was drawn on the screen alone is gone at once (Point reads the
// persistent image there); the window shows it with its next frame, like
// any other change.
void Surface::Refresh()
{
    restoreAll();
}

// --- Pictures ------------------------------------------------------------------

void Surface::setPicture(const Picture &picture)
{
    const bool resizes = autoSize_ && !picture.isNull() && size() != picture.size();
    // The image is set first: the resize then finds it already in place.
    scheduleRepaint(buffers_.setPicture(picture, size(), resizes));
    if (resizes)
        resize(picture.size());
}

Picture Surface::Image() const
{
    const_cast<Surface *>(this)->fitBuffers();
    return buffers_.persistent();
}

QImage Surface::screenImage() const
{
    const_cast<Surface *>(this)->fitBuffers();
    return buffers_.shown();
}

// --- Geometry --------------------------------------------------------------------

void Surface::Move(float left, float top, std::optional<float> width, std::optional<float> height)
{
    double scale = screenTwipsPerPixel();
    if (const auto *container = qobject_cast<const Surface *>(parentWidget()))
        scale = container->unit() == Unit::Twips ? screenTwipsPerPixel() : 1.0;
    // Far beyond any screen, well inside int.
    auto px = [scale](double v) { return roundHalfEven(std::clamp(v / scale, -1e7, 1e7)); };
    const int l = px(left);
    const int t = px(top);
    const int w = width ? std::max(0, px(*width)) : this->width();
    const int h = height ? std::max(0, px(*height)) : this->height();
    setGeometry(l, t, w, h);
}

} // namespace platform
