// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing calls of a surface: pen and fill state turned into raster
// shapes on the layer AutoRedraw picks.
#include "platform/surface/surface.h"

#include "platform/display/device_pixels.h"
#include "platform/pixels/rounding.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr QImage::Format kFormat = SurfaceBuffers::kFormat;

// Far-off coordinates are clamped to this many pixels (about 2^40), which
// keeps every sum and product below the integer range.
constexpr double kFar = 1099511627776.0;
// Segments are clipped to the surface plus this margin before they are
// walked; inside it a segment keeps its exact pixels.
constexpr double kMargin = 1048576.0;

// Clips segment (x1,y1)-(x2,y2) to box; false when nothing is left.
bool clipSegment(double &x1, double &y1, double &x2, double &y2, const QRectF &box)
{
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - box.left(), box.right() - x1, y1 - box.top(), box.bottom() - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = nx1;
    y1 = ny1;
    return true;
}

QRgb rgbOf(Colour c)
{
    return toQColor(c).rgb();
}

bool dashed(int style)
{
    return style >= Surface::DrawDash && style <= Surface::DrawDashDotDot;
}

// Where a pen `width` pixels wide is centred on the pixel it is put at: the
// pixel's centre for odd widths, its bottom-right corner for even ones, so a
// dot covers exactly `width` pixels across.
double penCentre(std::int64_t pixel, int width)
{
    return double(pixel) + (width % 2 ? 0.5 : 1.0);
}

} // namespace

bool Surface::pixelOf(double v, std::int64_t &out) const
{
    // A position anywhere inside a pixel belongs to that pixel.
    const double device = pixelsFrom(v);
    if (std::isnan(device))
        return false;
    out = std::clamp(devicePixelAt(device), std::int64_t(-kFar), std::int64_t(kFar));
    return true;
}

int Surface::penWidth() const
{
    return devicePenWidth(drawWidth_, scale());
}

raster::Dash Surface::dashOf(int style) const
{
    return dashed(style) ? raster::Dash::forStyle(style).stretched(scale()) : raster::Dash::solid();
}

SurfaceBuffers::Layer Surface::drawingLayer() const
{
    return autoRedraw_ ? SurfaceBuffers::Layer::Persistent : SurfaceBuffers::Layer::Screen;
}

template <typename Draw>
void Surface::draw(Draw &&draw)
{
    scheduleRepaint(buffers_.draw(bufferSize(), drawingLayer(), std::forward<Draw>(draw)));
}

void Surface::Line(float x1, float y1, float x2, float y2, std::optional<Colour> colour,
                   LineMode mode)
{
    currentX_ = x2;
    currentY_ = y2;
    std::int64_t ax, ay, bx, by;
    if (!pixelOf(x1, ax) || !pixelOf(y1, ay) || !pixelOf(x2, bx) || !pixelOf(y2, by))
        return;
    const QRgb c = rgbOf(colour.value_or(foreColor_));
    if (mode != LineMode::Plain) {
        draw([&](raster::Target &t) {
            const std::int64_t left = std::min(ax, bx), top = std::min(ay, by);
            const std::int64_t right = std::max(ax, bx), bottom = std::max(ay, by);
            if (mode == LineMode::FilledBox)
                raster::box(t, left, top, right, bottom, c);
            else
                drawBox(t, left, top, right, bottom, c);
        });
        return;
    }
    const int style = drawStyle_;
    const bool continues = style == dashStyle_ && ax == dashEndX_ && ay == dashEndY_;
    const std::int64_t phase = continues ? dashPhase_ : 0;
    dashStyle_ = style;
    dashEndX_ = bx;
    dashEndY_ = by;
    dashPhase_ = phase + std::max(std::abs(bx - ax), std::abs(by - ay));
    if (style == DrawTransparent)
        return;

    const int w = penWidth();
    const raster::Dash dash = dashOf(style);
    const SurfaceBuffers::Layer layer = drawingLayer();
    draw([&](raster::Target &t) {
        double cx1 = double(ax), cy1 = double(ay), cx2 = double(bx), cy2 = double(by);
        const double margin = kMargin + w;
        if (!clipSegment(cx1, cy1, cx2, cy2,
                         QRectF(-margin, -margin, t.width() + 2 * margin, t.height() + 2 * margin)))
            return;
        const std::int64_t sx = std::llround(cx1), sy = std::llround(cy1);
        // A clipped start is further along the pattern.
        const std::int64_t skipped = std::max(std::abs(sx - ax), std::abs(sy - ay));
        if (w == 1) {
            raster::thinLine(t, sx, sy, std::llround(cx2), std::llround(cy2), c, dash,
                             phase + skipped);
        } else if (drawWidth_ == 1 && dashed(style)) {
            // One logical pixel on a scaled screen: the pattern and the pen
            // grow together.
            raster::dashedLine(t, sx, sy, std::llround(cx2), std::llround(cy2), w, c, dash,
                               phase + skipped);
        } else {
            // The end of the segment before is already drawn when nothing
            // has written to the layer since.
            const bool joins = wideEnd_ && wideEndLayer_ == layer && wideEndVersion_ == t.version();
            wideEnd_ = raster::wideLine(t, cx1 + penCentre(0, w), cy1 + penCentre(0, w),
                                        cx2 + penCentre(0, w), cy2 + penCentre(0, w), w, c,
                                        joins ? &*wideEnd_ : nullptr);
            wideEndLayer_ = layer;
            wideEndVersion_ = t.version();
        }
    });
}

void Surface::drawBox(raster::Target &t, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                      std::int64_t y2, QRgb colour)
{
    if (fillStyle_ == FillSolid)
        raster::box(t, x1, y1, x2, y2, rgbOf(fillColor_));
    if (drawStyle_ == DrawTransparent)
        return;
    const int w = penWidth();
    if (drawWidth_ == 1) {
        // A one-pixel frame, on a scaled screen as deep as the pen is wide,
        // lies on the box's outermost pixels: the box encloses it, whatever
        // the scale.
        raster::thinFrame(t, x1, y1, x2, y2, colour, dashOf(drawStyle_), w);
        return;
    }
    // A wide frame is centred on the box's edge pixels; inside solid keeps
    // it within the box.
    const std::int64_t before = drawStyle_ == DrawInsideSolid ? 0 : (w - 1) / 2;
    const std::int64_t after = drawStyle_ == DrawInsideSolid ? 0 : w / 2;
    const std::int64_t ox1 = x1 - before, oy1 = y1 - before, ox2 = x2 + after, oy2 = y2 + after;
    raster::band(t, ox1, oy1, ox2, oy2, ox1 + w, oy1 + w, ox2 - w, oy2 - w, colour);
}

void Surface::LineTo(float x2, float y2, std::optional<Colour> colour, LineMode mode)
{
    Line(currentX_, currentY_, x2, y2, colour, mode);
}

void Surface::Circle(float x, float y, float radius, std::optional<Colour> colour)
{
    currentX_ = x;
    currentY_ = y;
    std::int64_t cx, cy;
    const double r = std::min(std::abs(pixelsFrom(radius)), kFar);
    if (!pixelOf(x, cx) || !pixelOf(y, cy) || std::isnan(r))
        return;
    const QRgb c = rgbOf(colour.value_or(foreColor_));
    draw([&](raster::Target &t) {
        if (fillStyle_ == FillSolid)
            raster::disc(t, cx, cy, r, rgbOf(fillColor_));
        if (drawStyle_ == DrawTransparent)
            return;
        const int w = penWidth();
        if (w == 1)
            raster::thinCircle(t, cx, cy, r, c, dashOf(drawStyle_));
        else if (drawStyle_ == DrawInsideSolid)
            raster::ring(t, cx, cy, r + 0.5 - w, r + 0.5, c);
        else if (drawWidth_ == 1 && dashed(drawStyle_))
            // One logical pixel on a scaled screen: dashed as at one pixel.
            raster::ring(t, cx, cy, r - w / 2.0, r + w / 2.0, c, dashOf(drawStyle_), r);
        else
            raster::ring(t, cx, cy, r - w / 2.0, r + w / 2.0, c);
    });
}

void Surface::PSet(float x, float y, std::optional<Colour> colour)
{
    currentX_ = x;
    currentY_ = y;
    std::int64_t px, py;
    if (!pixelOf(x, px) || !pixelOf(y, py))
        return;
    const QRgb c = rgbOf(colour.value_or(foreColor_));
    const int w = penWidth();
    draw([&](raster::Target &t) {
        if (w == 1)
            t.pixel(px, py, c);
        else
            raster::wideLine(t, penCentre(px, w), penCentre(py, w), penCentre(px, w),
                             penCentre(py, w), w, c);
    });
}

std::int64_t Surface::Point(float x, float y) const
{
    std::int64_t px, py;
    if (!pixelOf(x, px) || !pixelOf(y, py))
        return -1;
    const QSize size = deviceSize();
    if (px < 0 || py < 0 || px >= size.width() || py >= size.height())
        return -1;
    const QImage img = screenImage();
    if (img.isNull() || px >= img.width() || py >= img.height())
        return std::int64_t(resolveColour(backColor_));
    return std::int64_t(fromQRgb(img.pixel(int(px), int(py))));
}

void Surface::Cls()
{
    currentX_ = 0;
    currentY_ = 0;
    if (!autoRedraw_) {
        Refresh();
        return;
    }
    fitBuffers();
    scheduleRepaint(buffers_.clear());
}

void Surface::PaintPicture(const Picture &pictureIn, float x1, float y1, std::optional<float> w1,
                           std::optional<float> h1, std::optional<float> x2,
                           std::optional<float> y2, std::optional<float> w2,
                           std::optional<float> h2)
{
    if (pictureIn.isNull())
        return;
    const Picture picture =
        pictureIn.format() == kFormat ? pictureIn : pictureIn.convertToFormat(kFormat);
    // Every argument is in this surface's unit, the source rectangle too. A
    // picture with as many pixels to the logical one as this surface has
    // copies pixel for pixel; another one (a design-time picture on a scaled
    // screen) keeps its size in logical pixels.
    auto px = [this](double v) { return std::clamp(pixelsFrom(v), -kFar, kFar); };
    const double toPicture = picture.devicePixelRatio() / scale();
    auto srcPx = [&](double v) { return std::clamp(pixelsFrom(v) * toPicture, -kFar, kFar); };
    const double sx = x2 ? srcPx(*x2) : 0;
    const double sy = y2 ? srcPx(*y2) : 0;
    const double sw = w2 ? srcPx(*w2) : picture.width() - std::floor(sx);
    const double sh = h2 ? srcPx(*h2) : picture.height() - std::floor(sy);
    const double dw = w1 ? px(*w1) : sw / toPicture;
    const double dh = h1 ? px(*h1) : sh / toPicture;
    // The source rectangle is clamped to what the picture can hold.
    constexpr double kPicture = 1 << 30;
    const QRect src(roundHalfEven(std::clamp(std::floor(sx), -kPicture, kPicture)),
                    roundHalfEven(std::clamp(std::floor(sy), -kPicture, kPicture)),
                    roundHalfEven(std::clamp(sw, 0.0, kPicture)),
                    roundHalfEven(std::clamp(sh, 0.0, kPicture)));
    std::int64_t dx, dy;
    if (!pixelOf(x1, dx) || !pixelOf(y1, dy) || std::isnan(dw) || std::isnan(dh))
        return;
    const std::int64_t dwi = std::llround(std::clamp(dw, 0.0, kFar));
    const std::int64_t dhi = std::llround(std::clamp(dh, 0.0, kFar));
    draw([&](raster::Target &t) { raster::copyScaled(t, picture, src, dx, dy, dwi, dhi); });
}

void Surface::BitBlt(const QImage &sourceIn, int sx, int sy)
{
    if (sourceIn.isNull())
        return;
    const QImage source = sourceIn.format() == kFormat ? sourceIn : sourceIn.convertToFormat(kFormat);
    const QSize size = bufferSize();
    if (autoRedraw_ && sx == 0 && sy == 0 && source.size() == size
        && source.devicePixelRatio() == scale() && !size.isEmpty()) {
        // The whole surface from a same-sized picture: share its pixels. A
        // surface without a picture yet (the canvas at start-up) is not
        // given a blank one first.
        scheduleRepaint(buffers_.replace(source));
        return;
    }
    draw([&](raster::Target &t) {
        raster::copyScaled(t, source, QRect(sx, sy, t.width(), t.height()), 0, 0, t.width(),
                           t.height());
    });
}

} // namespace platform
