// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/surface/surface.h"

#include "platform/display/device_pixels.h"
#include "platform/display/native_screen.h"
#include "platform/pixels/rounding.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Past this many rectangles the area waiting for repaint becomes its
// bounding box: region arithmetic on many small rectangles costs more than
// painting a few more pixels.
constexpr int kMaxRepaintRects = 64;

// The logical size Qt gives a window of `device` pixels.
QSize logicalSizeOf(const QSize &device, double scale)
{
    return QSize(int(std::lround(device.width() / scale)), int(std::lround(device.height() / scale)));
}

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

double screenTwipsPerPixel()
{
    static double tpp = 0;
    if (tpp == 0) {
        double dpi = 96;
        if (const QScreen *s = QGuiApplication::primaryScreen())
            dpi = s->logicalDotsPerInchX();
        if (!(dpi > 1))
            dpi = 96;
        tpp = kTwipsPerInch / dpi;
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
    if (size() != logical) {
        resize(logical);
        sizeSet();
    }
    if (buffers_.hasImage())
        fitBuffers();
}

QSize Surface::bufferSize()
{
    buffers_.setPixelRatio(scale());
    return deviceSize();
}

QRegion Surface::toDevice(const QRegion &logical) const
{
    return scaledOutward(logical, scale());
}

QRegion Surface::toLogical(const QRegion &device) const
{
    return scaledOutward(device, 1.0 / scale());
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
        scheduleRepaint(QRegion(deviceRect()));
        return;
    }
    scheduleRepaint(buffers_.clear());
}

// --- Buffers and repainting ------------------------------------------------------

void Surface::fitBuffers()
{
    scheduleRepaint(buffers_.fit(bufferSize()));
}

void Surface::restore(const QRegion &region)
{
    scheduleRepaint(buffers_.restore(region));
}

void Surface::restoreAll()
{
    restore(QRegion(deviceRect()));
}

void Surface::scheduleRepaint(const QRegion &regionIn)
{
    if (regionIn.isEmpty())
        return;
    // The buffers may still be larger than a surface that just shrank.
    const QRect all = deviceRect();
    const QRegion region =
        all.contains(regionIn.boundingRect()) ? regionIn : regionIn.intersected(all);
    if (region.isEmpty())
        return;
    if (presenter_) {
        presenter_(region);
        return;
    }
    pendingRepaint_ += region;
    if (pendingRepaint_.rectCount() > kMaxRepaintRects)
        pendingRepaint_ = QRegion(pendingRepaint_.boundingRect());
    // A child presented in its window's place is repainted with the window,
    // at the window's pace.
    if (windowPresenter_ && !isWindow() && !internalWinId())
        window()->update(toLogical(region).translated(mapTo(window(), QPoint(0, 0))));
    else
        update(toLogical(region));
}

void Surface::setPresenter(std::function<void(const QRegion &)> presenter)
{
    presenter_ = std::move(presenter);
    // Painted on the screen (by the presenter), the surface hears of every
    // area the toolkit would repaint of it, children moving off it
    // included, and the window's buffer is not repainted for it.
    setAttribute(Qt::WA_PaintOnScreen, bool(presenter_));
    if (!presenter_)
        update();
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
    assignPicture(picture, QRegion());
}

void Surface::setPictureBeneath(const Picture &picture, float x, float y, float w, float h)
{
    // A pixel in from each edge: where the painting rounds an edge, it
    // might leave that row to the picture.
    const double left = std::floor(pixelsFrom(x)) + 1;
    const double top = std::floor(pixelsFrom(y)) + 1;
    const double right = std::floor(pixelsFrom(double(x) + w)) - 2;
    const double bottom = std::floor(pixelsFrom(double(y) + h)) - 2;
    QRegion overwritten;
    // No picture is as large as this; NaN fails it too.
    constexpr double kLimit = 1 << 30;
    auto held = [](double v) { return std::abs(v) < kLimit; };
    if (held(left) && held(top) && held(right) && held(bottom) && right >= left && bottom >= top)
        overwritten = QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
    assignPicture(picture, overwritten);
}

void Surface::assignPicture(const Picture &pictureIn, const QRegion &overwritten)
{
    Picture picture = pictureIn;
    if (const double s = scale(); !picture.isNull() && picture.devicePixelRatio() != s) {
        // A picture made for another scale (a design-time one, in logical
        // pixels) keeps its size on the screen, its pixels grown whole.
        const double f = s / picture.devicePixelRatio();
        picture = picture.scaled(std::max(1, int(std::lround(picture.width() * f))),
                                 std::max(1, int(std::lround(picture.height() * f))),
                                 Qt::IgnoreAspectRatio, Qt::FastTransformation);
        picture.setDevicePixelRatio(s);
    }
    const QSize size = bufferSize();
    const bool resizes = autoSize_ && !picture.isNull() && size != picture.size();
    // The image is set first: the resize then finds it already in place.
    scheduleRepaint(buffers_.setPicture(picture, size, resizes, overwritten));
    if (resizes)
        setDeviceSize(picture.size());
}

void Surface::releasePictures()
{
    buffers_.release();
    pendingRepaint_ = QRegion();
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
    // The container's unit: twips on the screen and on twips surfaces,
    // device pixels on pixel surfaces.
    const auto *container = qobject_cast<const Surface *>(parentWidget());
    const bool devicePixels = container && container->unit() == Unit::Pixels;
    const double perLogical = devicePixels ? container->scale() : screenTwipsPerPixel();
    // Far beyond any screen, well inside int.
    auto whole = [](double v) { return roundHalfEven(std::clamp(v, -1e7, 1e7)); };
    auto px = [&](double v) { return whole(v / perLogical); };
    QPoint origin; // windows are placed on the home screen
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
    sizeSet();
}

} // namespace platform
