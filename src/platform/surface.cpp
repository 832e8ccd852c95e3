// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/surface.h"

#include "platform/device_pixels.h"
#include "platform/native_screen.h"
#include "platform/parallel_copy.h"
#include "platform/picture_history.h"
#include "platform/rounding.h"

#include <QBackingStore>
#include <QChildEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr QImage::Format kFormat = QImage::Format_RGB32;

int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int heldCode(Qt::MouseButtons bs)
{
    return (bs & Qt::LeftButton ? 1 : 0) | (bs & Qt::RightButton ? 2 : 0)
        | (bs & Qt::MiddleButton ? 4 : 0);
}

int shiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
        | (m & Qt::AltModifier ? 4 : 0);
}

// From this many pixels a repaint is copied on several threads: a 1080p
// screen has two million.
constexpr std::int64_t kParallelPaintPixels = 1 << 20;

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
    return style >= 1 && style <= 4;
}

// Where a pen `width` pixels wide is centred on the pixel it is put at: the
// pixel's centre for odd widths, its bottom-right corner for even ones, so a
// dot covers exactly `width` pixels across.
double penCentre(std::int64_t pixel, int width)
{
    return double(pixel) + (width % 2 ? 0.5 : 1.0);
}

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
}

Surface::~Surface() = default;

double Surface::twipsPerPixel()
{
    return screenTwipsPerPixel();
}

double Surface::scale() const
{
    const QWidget *top = window();
    if (const QWindow *handle = top->windowHandle())
        return handle->devicePixelRatio();
    const QScreen *screen = top->screen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

double Surface::pixelsFrom(double v) const
{
    return unit_ == Unit::Twips ? v / twipsPerPixel() * scale() : v;
}

double Surface::unitsFrom(double logical) const
{
    // The pointer is on a device pixel; Qt hands it over divided by the scale.
    const double device = snapToDevice(logical * scale());
    return unit_ == Unit::Twips ? device / scale() * twipsPerPixel() : device;
}

namespace {
// The logical size Qt gives a window of `device` pixels.
QSize logicalSizeOf(const QSize &device, double scale)
{
    return QSize(int(std::lround(device.width() / scale)), int(std::lround(device.height() / scale)));
}
} // namespace

QSize Surface::deviceSize() const
{
    const double s = scale();
    if (s == 1.0)
        return size();
    if (deviceSize_.isValid() && logicalSizeOf(deviceSize_, s) == size())
        return deviceSize_;
    return QSize(int(std::lround(width() * s)), int(std::lround(height() * s)));
}

void Surface::setDeviceSize(const QSize &device)
{
    deviceSize_ = device.expandedTo(QSize(0, 0));
    const QSize logical = logicalSizeOf(deviceSize_, scale());
    if (size() != logical)
        resize(logical);
    if (!persistent_.isNull())
        ensurePersistent();
}

int Surface::penWidth() const
{
    return devicePenWidth(drawWidth_, scale());
}

raster::Dash Surface::dashOf(int style) const
{
    return dashed(style) ? raster::Dash::forStyle(style).stretched(scale()) : raster::Dash::solid();
}

namespace {
// Each rectangle to the pixels it touches at `factor` times the size.
QRegion scaledOutward(const QRegion &region, double factor)
{
    if (factor == 1.0)
        return region;
    QRegion out;
    for (const QRect &r : region)
        out += QRect(QPoint(int(std::floor(r.left() * factor)), int(std::floor(r.top() * factor))),
                     QPoint(int(std::ceil((r.right() + 1) * factor)) - 1,
                            int(std::ceil((r.bottom() + 1) * factor)) - 1));
    return out;
}
} // namespace

QRegion Surface::toDevice(const QRegion &logical) const
{
    return scaledOutward(logical, scale());
}

QRegion Surface::toLogical(const QRegion &device) const
{
    return scaledOutward(device, 1.0 / scale());
}

bool Surface::pixelOf(double v, std::int64_t &out) const
{
    // A position anywhere inside a pixel belongs to that pixel.
    const double device = pixelsFrom(v);
    if (std::isnan(device))
        return false;
    out = std::clamp(devicePixelAt(device), std::int64_t(-kFar), std::int64_t(kFar));
    return true;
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
    // A new back colour erases the drawing of a surface without a picture
    // (the palette's colour swatch): it then shows the colour alone.
    if (sourceKey_ != 0)
        return;
    if (persistent_.isNull()) {
        scheduleRepaint(QRegion(deviceRect()));
        return;
    }
    const qint64 before = persistent_.cacheKey();
    replacePersistent(blankImage(persistent_.size()), before);
}

// --- Persistent image and screen -------------------------------------------

QImage Surface::blankImage(const QSize &size) const
{
    QImage blank(size, kFormat);
    blank.setDevicePixelRatio(scale());
    blank.fill(toQColor(backColor_));
    return blank;
}

void Surface::ensurePersistent()
{
    const QSize want = deviceSize();
    if (want.isEmpty()) {
        // A surface of no area holds no picture; an older, larger one must
        // not be read back as this surface's image.
        if (!persistent_.isNull())
            replacePersistent(QImage(), persistent_.cacheKey());
        return;
    }
    if (!persistent_.isNull() && persistent_.size() == want)
        return;
    // A resized surface keeps what fits and shows the back colour elsewhere.
    QImage grown = blankImage(want);
    if (!persistent_.isNull())
        raster::copyRegion(grown, persistent_, QRegion(grown.rect()));
    replacePersistent(grown, persistent_.cacheKey());
}

// Replaces the whole persistent image; `lineage` is the version it was made
// from (recorded as changed everywhere). The screen shows it everywhere.
void Surface::replacePersistent(const QImage &image, qint64 lineage)
{
    persistent_ = image;

    PictureHistory::record(lineage, persistent_.cacheKey(), QRegion(persistent_.rect()));
    sourceKey_ = 0;
    sinceSource_ = QRegion();
    screen_ = QImage();
    screenStale_ = QRegion();
    divergence_.reset(persistent_.size());
    scheduleRepaint(QRegion(deviceRect()));
}

QImage &Surface::drawTarget()
{
    ensurePersistent();
    if (autoRedraw_)
        return persistent_;
    if (screen_.isNull() || screen_.size() != persistent_.size()) {
        // Shared until the first pixel drawn detaches it.
        screen_ = persistent_;
        screenStale_ = QRegion();
        divergence_.reset(persistent_.size());
    } else if (!screenStale_.isEmpty()) {
        if (screen_.cacheKey() != persistent_.cacheKey())
            raster::copyRegion(screen_, persistent_, screenStale_);
        screenStale_ = QRegion();
    }
    return screen_;
}

// Pixels that already have their colour need no drawing and no repaint,
// except in the persistent image while screen drawing differs from it:
// drawing there still shows the persistent image in place of the strokes.
bool Surface::skipsUnchanged(const QImage &img) const
{
    return &img != &persistent_ || screen_.isNull() || divergence_.isEmpty();
}

void Surface::finishDrawing(const raster::Target &t, const QImage &drawn, qint64 before)
{
    if (!t.touched())
        return;
    const QRegion damage = t.damage();
    if (&drawn == &persistent_) {
        recordChange(before, damage);
        showPersistent(damage);
    } else {
        for (const QRect &r : damage)
            divergence_.mark(r);
    }
    scheduleRepaint(damage);
}

void Surface::recordChange(qint64 before, const QRegion &region)
{
    PictureHistory::record(before, persistent_.cacheKey(), region);
    sinceSource_ += region;
    if (sinceSource_.rectCount() > 32)
        sinceSource_ = QRegion(sinceSource_.boundingRect());
}

// The persistent image changed in `region`: the screen shows it there.
void Surface::showPersistent(const QRegion &region)
{
    if (screen_.isNull())
        return;
    if (divergence_.isEmpty()) {
        screenStale_ += region;
        if (screenStale_.rectCount() > 32)
            screenStale_ = QRegion(screenStale_.boundingRect());
        return;
    }
    raster::copyRegion(screen_, persistent_, region);
    for (const QRect &r : region)
        divergence_.unmark(r);
}

// Screen-only drawing in `region` is gone; the persistent image shows.
void Surface::restore(const QRegion &region)
{
    if (screen_.isNull() || divergence_.isEmpty() || region.isEmpty())
        return;
    QRegion dirty;
    for (const QRect &r : region)
        dirty += divergence_.region(r);
    if (dirty.isEmpty())
        return;
    raster::copyRegion(screen_, persistent_, dirty);
    for (const QRect &r : region)
        divergence_.unmark(r);
    scheduleRepaint(dirty);
}

void Surface::restoreAll()
{
    restore(QRegion(deviceRect()));
}

void Surface::scheduleRepaint(const QRegion &region)
{
    if (region.isEmpty())
        return;
    pendingRepaint_ += region;
    if (pendingRepaint_.rectCount() > 64)
        pendingRepaint_ = QRegion(pendingRepaint_.boundingRect());
    update(toLogical(region));
}

// --- Drawing -----------------------------------------------------------------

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
        QImage &img = drawTarget();
        const qint64 before = img.cacheKey();
        raster::Target t(img, skipsUnchanged(img));
        if (mode == LineMode::FilledBox)
            raster::box(t, std::min(ax, bx), std::min(ay, by), std::max(ax, bx),
                        std::max(ay, by), c);
        else
            drawBox(t, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by),
                    c);
        finishDrawing(t, img, before);
        return;
    }
    const int style = drawStyle_;
    const bool continues = style == dashStyle_ && ax == dashEndX_ && ay == dashEndY_;
    const std::int64_t phase = continues ? dashPhase_ : 0;
    dashStyle_ = style;
    dashEndX_ = bx;
    dashEndY_ = by;
    dashPhase_ = phase + std::max(std::abs(bx - ax), std::abs(by - ay));
    if (style == 5)
        return;

    const int w = penWidth();
    QImage &img = drawTarget();
    double cx1 = double(ax), cy1 = double(ay), cx2 = double(bx), cy2 = double(by);
    const double margin = kMargin + w;
    if (!clipSegment(cx1, cy1, cx2, cy2,
                     QRectF(-margin, -margin, img.width() + 2 * margin, img.height() + 2 * margin)))
        return;
    const qint64 before = img.cacheKey();
    raster::Target t(img, skipsUnchanged(img));
    const std::int64_t sx = std::llround(cx1), sy = std::llround(cy1);
    // A clipped start is further along the pattern.
    const std::int64_t skipped = std::max(std::abs(sx - ax), std::abs(sy - ay));
    if (w == 1) {
        raster::thinLine(t, sx, sy, std::llround(cx2), std::llround(cy2), c, dashOf(style),
                         phase + skipped);
    } else if (drawWidth_ == 1 && dashed(style)) {
        // One logical pixel on a scaled screen: the pattern and the pen
        // grow together.
        raster::dashedLine(t, sx, sy, std::llround(cx2), std::llround(cy2), w, c, dashOf(style),
                           phase + skipped);
    } else {
        raster::wideLine(t, cx1 + penCentre(0, w), cy1 + penCentre(0, w), cx2 + penCentre(0, w),
                         cy2 + penCentre(0, w), w, c);
    }
    finishDrawing(t, img, before);
}

void Surface::drawBox(raster::Target &t, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                      std::int64_t y2, QRgb colour)
{
    if (fillStyle_ == 0)
        raster::box(t, x1, y1, x2, y2, rgbOf(fillColor_));
    if (drawStyle_ == 5)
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
    const std::int64_t before = drawStyle_ == 6 ? 0 : (w - 1) / 2;
    const std::int64_t after = drawStyle_ == 6 ? 0 : w / 2;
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
    QImage &img = drawTarget();
    const qint64 before = img.cacheKey();
    raster::Target t(img, skipsUnchanged(img));
    if (fillStyle_ == 0)
        raster::disc(t, cx, cy, r, rgbOf(fillColor_));
    const int w = penWidth();
    if (drawStyle_ != 5) {
        if (w == 1)
            raster::thinCircle(t, cx, cy, r, c, dashOf(drawStyle_));
        else if (drawStyle_ == 6)
            raster::ring(t, cx, cy, r + 0.5 - w, r + 0.5, c);
        else
            raster::ring(t, cx, cy, r - w / 2.0, r + w / 2.0, c);
    }
    finishDrawing(t, img, before);
}

void Surface::PSet(float x, float y, std::optional<Colour> colour)
{
    currentX_ = x;
    currentY_ = y;
    std::int64_t px, py;
    if (!pixelOf(x, px) || !pixelOf(y, py))
        return;
    const QRgb c = rgbOf(colour.value_or(foreColor_));
    QImage &img = drawTarget();
    const qint64 before = img.cacheKey();
    raster::Target t(img, skipsUnchanged(img));
    const int w = penWidth();
    if (w == 1)
        t.pixel(px, py, c);
    else
        raster::wideLine(t, penCentre(px, w), penCentre(py, w), penCentre(px, w),
                         penCentre(py, w), w, c);
    finishDrawing(t, img, before);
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
    ensurePersistent();
    if (persistent_.isNull())
        return;
    const qint64 before = persistent_.cacheKey();
    if (persistent_.isDetached()) {
        persistent_.fill(toQColor(backColor_));
        replacePersistent(persistent_, before);
    } else {
        // Shared with another surface: a fresh image instead of a copy.
        replacePersistent(blankImage(persistent_.size()), before);
    }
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
    QImage &img = drawTarget();
    const qint64 before = img.cacheKey();
    raster::Target t(img, skipsUnchanged(img));
    raster::copyScaled(t, picture, src, dx, dy, dwi, dhi);
    finishDrawing(t, img, before);
}

void Surface::BitBlt(const QImage &sourceIn, int sx, int sy)
{
    if (sourceIn.isNull())
        return;
    const QImage source = sourceIn.format() == kFormat ? sourceIn : sourceIn.convertToFormat(kFormat);
    if (autoRedraw_ && sx == 0 && sy == 0 && source.size() == deviceSize()
        && source.devicePixelRatio() == scale() && !deviceSize().isEmpty()) {
        // The whole surface from a same-sized picture: share its pixels. A
        // surface without a picture yet (the canvas at start-up) is not
        // given a blank one first.
        replacePersistent(source, persistent_.cacheKey());
        return;
    }
    ensurePersistent();
    if (persistent_.isNull())
        return;
    QImage &img = drawTarget();
    const qint64 before = img.cacheKey();
    raster::Target t(img, skipsUnchanged(img));
    raster::copyScaled(t, source, QRect(sx, sy, img.width(), img.height()), 0, 0, img.width(),
                       img.height());
    finishDrawing(t, img, before);
}

void Surface::Refresh()
{
    restoreAll();
    if (isVisible() && !pendingRepaint_.isEmpty())
        repaint(toLogical(pendingRepaint_));
}

// --- Pictures ------------------------------------------------------------------

void Surface::setPicture(const Picture &pictureIn)
{
    const qint64 key = pictureIn.cacheKey();
    if (pictureIn.isNull()) {
        // No picture: a blank surface in the back colour.
        const qint64 before = persistent_.cacheKey();
        persistent_ = QImage();
        if (deviceSize().isEmpty())
            replacePersistent(QImage(), before);
        else
            ensurePersistent();
        return;
    }
    Picture picture = pictureIn;
    if (picture.format() != kFormat) {
        picture = pictureIn.convertToFormat(kFormat);
        PictureHistory::record(key, picture.cacheKey(), QRegion());
    }
    if (const double s = scale(); picture.devicePixelRatio() != s) {
        // A picture made for another scale (a design-time one, in logical
        // pixels) keeps its size on the screen, pixels grown whole.
        const double f = s / picture.devicePixelRatio();
        picture = picture.scaled(std::max(1, int(std::lround(picture.width() * f))),
                                 std::max(1, int(std::lround(picture.height() * f))),
                                 Qt::IgnoreAspectRatio, Qt::FastTransformation);
        picture.setDevicePixelRatio(s);
    }
    const bool resizes = autoSize_ && deviceSize() != picture.size();

    if (!resizes && !persistent_.isNull() && persistent_.size() == picture.size()
        && sourceKey_ != 0) {
        QRegion changed;
        if (key == persistent_.cacheKey() || PictureHistory::changes(sourceKey_, key, &changed)) {
            // A later version of the picture shown now: only what changed
            // there, and what was drawn here since, differs.
            // Copied into this surface's own pixels rather than shared: a
            // shared buffer would make the source's next change copy all of it.
            const QRegion region = changed.united(sinceSource_);
            raster::copyRegion(persistent_, picture, region);
            PictureHistory::record(key, persistent_.cacheKey(), QRegion());
            sourceKey_ = key;
            sinceSource_ = QRegion();
            showPersistent(region);
            restoreAll();
            scheduleRepaint(region);
            return;
        }
    }

    // Set the image first: a resize then finds it already in place.
    const qint64 before = persistent_.cacheKey();
    if (picture.size() == deviceSize() || resizes || deviceSize().isEmpty()) {
        replacePersistent(picture, before);
    } else {
        QImage sized = blankImage(deviceSize());
        raster::copyRegion(sized, picture, QRegion(sized.rect()));
        replacePersistent(sized, key);
    }
    if (resizes)
        setDeviceSize(picture.size());
    if (persistent_.size() == picture.size())
        PictureHistory::record(key, persistent_.cacheKey(), QRegion());
    sourceKey_ = key;
}

Picture Surface::Image() const
{
    const_cast<Surface *>(this)->ensurePersistent();
    return persistent_;
}

QImage Surface::screenImage() const
{
    const_cast<Surface *>(this)->ensurePersistent();
    if (screen_.isNull() || divergence_.isEmpty())
        return persistent_;
    return screen_;
}

void Surface::Move(float left, float top, std::optional<float> width, std::optional<float> height)
{
    // The container's unit: twips on the screen and on twips surfaces,
    // device pixels on pixel surfaces.
    const auto *container = qobject_cast<const Surface *>(parentWidget());
    const bool devicePixels = container && container->unit() == Unit::Pixels;
    const double perLogical = devicePixels ? container->scale() : screenTwipsPerPixel();
    // Far beyond any screen, well inside int.
    auto whole = [](double v) { return roundHalfEven(std::clamp(v, -1e7, 1e7)); };
    auto px = [&](double v) { return whole(v / perLogical); };
    QPoint origin;
    if (isWindow())
        if (const QScreen *home = homeScreen())
            origin = home->geometry().topLeft();
    const int l = px(left) + origin.x();
    const int t = px(top) + origin.y();
    if (devicePixels) {
        // Sizes in device pixels are kept exactly.
        const QSize d = deviceSize();
        move(l, t);
        setDeviceSize(QSize(width ? std::max(0, whole(*width)) : d.width(),
                            height ? std::max(0, whole(*height)) : d.height()));
        return;
    }
    const int w = width ? std::max(0, px(*width)) : this->width();
    const int h = height ? std::max(0, px(*height)) : this->height();
    setGeometry(l, t, w, h);
}

// --- Events --------------------------------------------------------------------

void Surface::MouseDown(int, int, float, float) {}
void Surface::MouseMove(int, int, float, float) {}
void Surface::MouseUp(int, int, float, float) {}
void Surface::DblClick() {}

void Surface::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QImage img = screenImage();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Each rectangle under a clip of its own: under the clip of a region of
    // many rectangles the painter hands even a thin band, row by row, to its
    // worker threads, which costs far more than copying the band.
    QImage *buffer = windowBuffer();
    const double s = scale();
    for (const QRect &logical : event->region()) {
        // The device pixels the rectangle touches, painted whole.
        const QRect r = toDevice(QRegion(logical)).boundingRect();
        auto shown = [s](const QRect &d) {
            return QRectF(d.x() / s, d.y() / s, d.width() / s, d.height() / s);
        };
        p.setClipRect(shown(r));
        const QRect inside = r.intersected(img.rect());
        // A large area goes straight into the window's buffer on several
        // threads. The first paint of a full-screen window writes into a
        // buffer fresh from the system, and its cost is then the system
        // handing out the buffer's pages, one fault per page, not the copy;
        // several threads take those faults side by side.
        const bool large = std::int64_t(inside.width()) * inside.height() >= kParallelPaintPixels;
        if (!inside.isEmpty() && !(large && buffer && copyPixelsInParallel(*buffer, img, inside)))
            p.drawImage(shown(inside), img, QRectF(inside));
        const QRegion outside = QRegion(r).subtracted(QRegion(inside));
        for (const QRect &o : outside)
            p.fillRect(shown(o), toQColor(backColor_));
    }
    pendingRepaint_ -= toDevice(event->region());
}

QImage *Surface::windowBuffer()
{
    // Only a window paints its own pixels at the same place in the buffer; a
    // child is somewhere inside it. The buffer holds the window's device
    // pixels (at a fractional scale possibly one more, past the screen's edge).
    if (!isWindow())
        return nullptr;
    QBackingStore *store = backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    const QSize need = deviceSize();
    const bool holds = image->width() >= need.width() && image->height() >= need.height()
        && image->width() <= need.width() + 1 && image->height() <= need.height() + 1;
    return image->devicePixelRatio() == scale() && holds ? image : nullptr;
}

void Surface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!persistent_.isNull())
        ensurePersistent();
}

QPointF Surface::pointerPosition(const QMouseEvent *event) const
{
    // The widget's own position is whole logical pixels, which at a
    // fractional scale miss the device pixel under the pointer; the
    // window's is exact. An event made up for this widget alone has no
    // window position of its own.
    const QPointF local = event->position();
    const QPointF exact = event->scenePosition() - QPointF(mapTo(window(), QPoint(0, 0)));
    if (std::abs(exact.x() - local.x()) < 1 && std::abs(exact.y() - local.y()) < 1)
        return exact;
    return local;
}

void Surface::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = pointerPosition(event);
    MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
              pointerValue(unitsFrom(pos.x())), pointerValue(unitsFrom(pos.y())));
}

void Surface::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = pointerPosition(event);
    MouseMove(heldCode(event->buttons()), shiftCode(event->modifiers()),
              pointerValue(unitsFrom(pos.x())), pointerValue(unitsFrom(pos.y())));
}

void Surface::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = pointerPosition(event);
    MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()),
            pointerValue(unitsFrom(pos.x())), pointerValue(unitsFrom(pos.y())));
}

void Surface::mouseDoubleClickEvent(QMouseEvent *)
{
    DblClick();
}

void Surface::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

bool Surface::eventFilter(QObject *watched, QEvent *event)
{
    auto *child = qobject_cast<QWidget *>(watched);
    if (!child || child->parentWidget() != this)
        return QWidget::eventFilter(watched, event);
    // A child that moves, shrinks or hides uncovers surface area, which then
    // shows the persistent image again.
    switch (event->type()) {
    case QEvent::Move:
        if (child->isVisible()) {
            const auto *e = static_cast<QMoveEvent *>(event);
            restore(toDevice(QRegion(QRect(e->oldPos(), child->size())))
                        .subtracted(toDevice(child->geometry())));
        }
        break;
    case QEvent::Resize:
        if (child->isVisible()) {
            const auto *e = static_cast<QResizeEvent *>(event);
            restore(toDevice(QRegion(QRect(child->pos(), e->oldSize())))
                        .subtracted(toDevice(child->geometry())));
        }
        break;
    case QEvent::Hide:
        // Only a child hidden itself; hiding the surface hides its children too.
        if (child->isHidden())
            restore(toDevice(child->geometry()));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
