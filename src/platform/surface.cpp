#include "platform/surface.h"

#include "platform/picture_history.h"
#include "platform/rounding.h"

#include <QChildEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Copies the pixels of `region` from src to dst (same size and format).
void copyRegion(QImage &dst, const QImage &src, const QRegion &region)
{
    const QRect bounds = dst.rect().intersected(src.rect());
    uchar *dbits = dst.bits();
    const uchar *sbits = src.constBits();
    const qsizetype dbpl = dst.bytesPerLine();
    const qsizetype sbpl = src.bytesPerLine();
    for (const QRect &rr : region) {
        const QRect r = rr.intersected(bounds);
        if (r.isEmpty())
            continue;
        const std::size_t bytes = std::size_t(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(dbits + y * dbpl + r.left() * 4, sbits + y * sbpl + r.left() * 4, bytes);
    }
}

// Clips segment (x1,y1)-(x2,y2) to box; false when nothing is left. Keeps far
// off-surface coordinates out of the rasteriser's fixed-point range.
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

QVector<qreal> dashPattern(int style)
{
    switch (style) {
    case 1: return {18, 6};
    case 2: return {3, 3};
    case 3: return {9, 6, 3, 6};
    case 4: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Pixel coordinates beyond this are clamped before they reach QPainter.
constexpr double kFar = 1 << 22;

double clampFar(double v)
{
    return std::clamp(v, -kFar, kFar);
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

// Paints into the surface's current target and reports what it touched.
class Surface::Painter
{
public:
    explicit Painter(Surface &s)
        : s_(s)
    {
        img_ = &s.target();
        toPersistent_ = img_ == &s.persistent_;
        before_ = img_->cacheKey();
        if (!img_->isNull())
            p_.begin(img_);
    }
    bool ok() const { return p_.isActive(); }
    QPainter *operator->() { return &p_; }
    QPainter &painter() { return p_; }
    void finish(const QRect &bounds)
    {
        if (p_.isActive())
            p_.end();
        s_.damageAfterDrawing(bounds, toPersistent_, before_);
    }

private:
    Surface &s_;
    QImage *img_ = nullptr;
    bool toPersistent_ = false;
    qint64 before_ = 0;
    QPainter p_;
};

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
    // A new back colour erases the drawing of a surface without a picture
    // (the palette's colour swatch): it then shows the colour alone.
    if (persistent_.isNull() || sourceKey_ != 0)
        return;
    const qint64 before = persistent_.cacheKey();
    persistent_.fill(toQColor(backColor_));
    noteOwnChange(before, QRegion(persistent_.rect()));
    screen_ = QImage();
    screenDiverged_ = false;
    divergence_.clear();
    scheduleRepaint(QRegion(rect()));
}

QPoint Surface::toPixel(float x, float y) const
{
    return QPoint(floorToInt(clampFar(pixelsFrom(x))), floorToInt(clampFar(pixelsFrom(y))));
}

void Surface::ensurePersistent()
{
    const QSize want = size();
    if (!persistent_.isNull() && persistent_.size() == want)
        return;
    if (want.isEmpty()) {
        return;
    }
    QImage grown(want, kFormat);
    grown.fill(toQColor(backColor_));
    if (!persistent_.isNull()) {
        QPainter p(&grown);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, persistent_);
    }
    const qint64 before = persistent_.cacheKey();
    persistent_ = grown;
    PictureHistory::record(before, persistent_.cacheKey(), QRegion(persistent_.rect()));
    sourceKey_ = 0;
    sinceSource_ = QRegion();
    // A resized surface shows its persistent image everywhere.
    screen_ = QImage();
    screenDiverged_ = false;
    divergence_.reset(want);
}

QImage &Surface::target()
{
    ensurePersistent();
    if (autoRedraw_ || persistent_.isNull())
        return persistent_;
    ensureScreenBuffer();
    return screen_;
}

void Surface::ensureScreenBuffer()
{
    if (screenDiverged_)
        return;
    screen_ = persistent_; // shared until the first stroke detaches it
    screenDiverged_ = true;
    divergence_.reset(persistent_.size());
}

void Surface::restoreFromPersistent(const QRegion &region)
{
    if (!screenDiverged_ || region.isEmpty())
        return;
    QRegion dirty;
    for (const QRect &r : region)
        dirty += divergence_.region(r);
    if (dirty.isEmpty())
        return;
    copyRegion(screen_, persistent_, dirty);
    for (const QRect &r : region)
        divergence_.unmark(r);
    if (divergence_.isEmpty()) {
        screen_ = QImage(); // the screen shows the persistent image again
        screenDiverged_ = false;
    }
    scheduleRepaint(dirty);
}

void Surface::damageAfterDrawing(const QRect &pixelRect, bool toPersistent, qint64 before)
{
    const QRect r = pixelRect.intersected(rect());
    if (r.isEmpty())
        return;
    if (toPersistent) {
        noteOwnChange(before, QRegion(r));
        if (screenDiverged_) {
            copyRegion(screen_, persistent_, QRegion(r));
            divergence_.unmark(r);
        }
    } else {
        divergence_.mark(r);
    }
    scheduleRepaint(QRegion(r));
}

void Surface::noteOwnChange(qint64 before, const QRegion &region)
{
    PictureHistory::record(before, persistent_.cacheKey(), region);
    sinceSource_ += region;
    if (sinceSource_.rectCount() > 32)
        sinceSource_ = QRegion(sinceSource_.boundingRect());
}

void Surface::scheduleRepaint(const QRegion &region)
{
    pendingRepaint_ += region;
    if (pendingRepaint_.rectCount() > 64)
        pendingRepaint_ = QRegion(pendingRepaint_.boundingRect());
    update(region);
}

// Pen for outlines and lines; NoPen for the transparent style.
static QPen surfacePen(Colour c, int width, int style)
{
    if (style == 5)
        return QPen(Qt::NoPen);
    QPen pen(toQColor(c));
    pen.setWidth(width);
    pen.setJoinStyle(Qt::RoundJoin);
    if (width == 1 && style >= 1 && style <= 4) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern(dashPattern(style));
    } else {
        pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
    }
    return pen;
}

void Surface::Line(float x1, float y1, float x2, float y2, std::optional<Colour> colour,
                   LineMode mode)
{
    currentX_ = x2;
    currentY_ = y2;
    const Colour c = colour.value_or(foreColor_);
    double px1 = clampFar(pixelsFrom(x1)), py1 = clampFar(pixelsFrom(y1));
    double px2 = clampFar(pixelsFrom(x2)), py2 = clampFar(pixelsFrom(y2));
    const int w = drawWidth_;
    const QRectF box = QRectF(rect()).adjusted(-w - 2, -w - 2, w + 2, w + 2);

    if (mode == LineMode::Plain) {
        if (drawStyle_ == 5)
            return;
        const QPoint a(floorToInt(px1), floorToInt(py1));
        const QPoint b(floorToInt(px2), floorToInt(py2));
        double cx1 = a.x(), cy1 = a.y(), cx2 = b.x(), cy2 = b.y();
        if (!clipSegment(cx1, cy1, cx2, cy2, box))
            return;
        Painter p(*this);
        if (!p.ok())
            return;
        p->setPen(surfacePen(c, w, drawStyle_));
        const QPoint ca(int(std::lround(cx1)), int(std::lround(cy1)));
        const QPoint cb(int(std::lround(cx2)), int(std::lround(cy2)));
        if (ca == cb)
            p->drawPoint(ca);
        else
            p->drawLine(ca, cb);
        p.finish(QRect(ca, cb).normalized().adjusted(-w, -w, w, w));
        return;
    }

    // The box takes in both corners, whichever way round they are given.
    // (QRect::normalized would drop the outer pixel of swapped corners.)
    const int ax = floorToInt(px1), ay = floorToInt(py1);
    const int bx = floorToInt(px2), by = floorToInt(py2);
    const QRect r(QPoint(std::min(ax, bx), std::min(ay, by)),
                  QPoint(std::max(ax, bx), std::max(ay, by)));
    const QRect clipped = r.intersected(box.toAlignedRect());
    Painter p(*this);
    if (!p.ok())
        return;
    if (mode == LineMode::FilledBox) {
        p->fillRect(clipped, toQColor(c));
        p.finish(clipped);
        return;
    }
    // Box: interior per FillStyle, outline in the line colour.
    if (drawStyle_ == 5 && fillStyle_ != 0)
        return;
    QRect outline = r;
    if (drawStyle_ == 6 && w > 1)
        outline = r.adjusted(w / 2, w / 2, -(w - 1) / 2, -(w - 1) / 2);
    if (fillStyle_ == 0)
        p->fillRect(clipped, toQColor(fillColor_));
    if (drawStyle_ != 5) {
        // Far-off corners are pulled in to just outside the surface; the
        // visible part of the outline stays the same.
        const QRect o = outline.intersected(box.toAlignedRect().adjusted(-w, -w, w, w));
        p->setPen(surfacePen(c, w, drawStyle_));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRect(o.left(), o.top(), o.width() - 1, o.height() - 1));
    }
    p.finish(clipped.adjusted(-w, -w, w, w));
}

void Surface::LineTo(float x2, float y2, std::optional<Colour> colour, LineMode mode)
{
    Line(currentX_, currentY_, x2, y2, colour, mode);
}

void Surface::Circle(float x, float y, float radius, std::optional<Colour> colour)
{
    currentX_ = x;
    currentY_ = y;
    const Colour c = colour.value_or(foreColor_);
    const double cx = std::floor(clampFar(pixelsFrom(x)));
    const double cy = std::floor(clampFar(pixelsFrom(y)));
    const double r = std::abs(pixelsFrom(radius));
    const int w = drawWidth_;
    if (!(r < kFar))
        return;
    const QRectF bounds(cx - r - w, cy - r - w, 2 * (r + w) + 1, 2 * (r + w) + 1);
    if (!bounds.intersects(QRectF(rect())))
        return;
    if (drawStyle_ == 5 && fillStyle_ != 0)
        return; // neither outline nor interior: nothing to draw or repaint
    Painter p(*this);
    if (!p.ok())
        return;
    double rr = r;
    if (drawStyle_ == 6 && w > 1)
        rr = std::max(0.0, r - w / 2.0);
    p->setPen(surfacePen(c, w, drawStyle_));
    p->setBrush(fillStyle_ == 0 ? QBrush(toQColor(fillColor_)) : QBrush(Qt::NoBrush));
    p->drawEllipse(QPointF(cx, cy), rr, rr);
    p.finish(bounds.toAlignedRect());
}

void Surface::PSet(float x, float y, std::optional<Colour> colour)
{
    currentX_ = x;
    currentY_ = y;
    const QPoint pt = toPixel(x, y);
    const int w = drawWidth_;
    const QRect bounds(pt.x() - w / 2 - 1, pt.y() - w / 2 - 1, w + 2, w + 2);
    if (!bounds.intersects(rect()))
        return;
    const QColor qc = toQColor(colour.value_or(foreColor_));
    if (alreadyShows(w == 1 ? QRect(pt, QSize(1, 1)) : bounds, qc.rgb()))
        return; // a dot on its own colour changes nothing
    Painter p(*this);
    if (!p.ok())
        return;
    if (w == 1) {
        p->setPen(qc);
        p->drawPoint(pt);
    } else {
        QPen pen(qc, w, Qt::SolidLine, Qt::RoundCap);
        p->setPen(pen);
        p->drawPoint(pt);
    }
    p.finish(bounds);
}

bool Surface::alreadyShows(const QRect &area, QRgb colour)
{
    ensurePersistent();
    if (persistent_.isNull() || (autoRedraw_ && screenDiverged_))
        return false;
    const QImage &img = (autoRedraw_ || !screenDiverged_) ? persistent_ : screen_;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if ((line[x] | 0xFF000000u) != (colour | 0xFF000000u))
                return false;
    }
    return true;
}

std::int64_t Surface::Point(float x, float y) const
{
    const QPoint pt = toPixel(x, y);
    if (!rect().contains(pt))
        return -1;
    const QImage img = screenImage();
    if (img.isNull() || !img.rect().contains(pt))
        return std::int64_t(resolveColour(backColor_));
    return std::int64_t(fromQRgb(img.pixel(pt)));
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
    persistent_.fill(toQColor(backColor_));
    noteOwnChange(before, QRegion(persistent_.rect()));
    screen_ = QImage();
    screenDiverged_ = false;
    divergence_.clear();
    scheduleRepaint(QRegion(rect()));
}

void Surface::PaintPicture(const Picture &picture, float x1, float y1, std::optional<float> w1,
                           std::optional<float> h1, std::optional<float> x2,
                           std::optional<float> y2, std::optional<float> w2,
                           std::optional<float> h2)
{
    if (picture.isNull())
        return;
    // Source rectangle, in this surface's unit as for every other argument.
    const double sx = x2 ? pixelsFrom(*x2) : 0;
    const double sy = y2 ? pixelsFrom(*y2) : 0;
    const double sw = w2 ? pixelsFrom(*w2) : picture.width() - sx;
    const double sh = h2 ? pixelsFrom(*h2) : picture.height() - sy;
    const double dw = w1 ? pixelsFrom(*w1) : sw;
    const double dh = h1 ? pixelsFrom(*h1) : sh;
    const QRect src(floorToInt(clampFar(sx)), floorToInt(clampFar(sy)),
                    roundHalfEven(clampFar(sw)), roundHalfEven(clampFar(sh)));
    const QRect dst(floorToInt(clampFar(pixelsFrom(x1))), floorToInt(clampFar(pixelsFrom(y1))),
                    roundHalfEven(clampFar(dw)), roundHalfEven(clampFar(dh)));
    if (src.isEmpty() || dst.isEmpty() || !dst.intersects(rect()))
        return;
    Painter p(*this);
    if (!p.ok())
        return;
    p->setCompositionMode(QPainter::CompositionMode_Source);
    if (src.size() == dst.size()) {
        p->drawImage(dst.topLeft(), picture, src);
    } else {
        p->drawImage(dst, picture, src);
    }
    p.finish(dst);
}

void Surface::BitBlt(const QImage &source, int sx, int sy)
{
    if (source.isNull())
        return;
    ensurePersistent();
    if (persistent_.isNull())
        return;
    if (autoRedraw_ && sx == 0 && sy == 0 && source.size() == persistent_.size()
        && source.format() == kFormat) {
        // The whole surface from a same-sized picture: share its pixels.
        const qint64 before = persistent_.cacheKey();
        persistent_ = source;
        PictureHistory::record(before, persistent_.cacheKey(), QRegion(persistent_.rect()));
        sourceKey_ = persistent_.cacheKey();
        sinceSource_ = QRegion();
        if (screenDiverged_)
            restoreFromPersistent(divergence_.region());
        scheduleRepaint(QRegion(rect()));
        return;
    }
    Painter p(*this);
    if (!p.ok())
        return;
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(QPoint(0, 0), source, QRect(sx, sy, width(), height()));
    p.finish(rect());
}

void Surface::Refresh()
{
    if (screenDiverged_) {
        const QRegion dirty = divergence_.region();
        copyRegion(screen_, persistent_, dirty);
        screen_ = QImage();
        screenDiverged_ = false;
        divergence_.clear();
        scheduleRepaint(dirty);
    }
    if (isVisible() && !pendingRepaint_.isEmpty())
        repaint(pendingRepaint_);
}

void Surface::setPicture(const Picture &pictureIn)
{
    if (pictureIn.isNull()) {
        // An empty picture leaves a blank surface in the back colour.
        if (!persistent_.isNull()) {
            const qint64 before = persistent_.cacheKey();
            persistent_ = QImage();
            ensurePersistent();
            noteOwnChange(before, QRegion(rect()));
        }
        scheduleRepaint(QRegion(rect()));
        return;
    }
    Picture picture = pictureIn;
    if (picture.format() != kFormat) {
        picture = pictureIn.convertToFormat(kFormat);
        PictureHistory::record(pictureIn.cacheKey(), picture.cacheKey(), QRegion());
    }
    if (autoSize_ && size() != picture.size())
        resize(picture.size());

    const qint64 key = pictureIn.cacheKey();
    if (!persistent_.isNull() && persistent_.size() == picture.size() && sourceKey_ != 0) {
        if (key == persistent_.cacheKey())
            return;
        QRegion changed;
        if (PictureHistory::changes(sourceKey_, key, &changed)) {
            // A later version of the picture shown now: copy what differs.
            const QRegion region = changed.united(sinceSource_);
            const qint64 before = persistent_.cacheKey();
            copyRegion(persistent_, picture, region);
            PictureHistory::record(key, persistent_.cacheKey(), QRegion());
            (void)before;
            sourceKey_ = key;
            sinceSource_ = QRegion();
            if (screenDiverged_)
                restoreFromPersistent(divergence_.region());
            scheduleRepaint(region);
            return;
        }
    }

    if (picture.size() == size() || size().isEmpty()) {
        persistent_ = picture;
    } else {
        QImage sized(size(), kFormat);
        sized.fill(toQColor(backColor_));
        QPainter p(&sized);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, picture);
        p.end();
        PictureHistory::record(key, sized.cacheKey(), QRegion(sized.rect()));
        persistent_ = sized;
    }
    sourceKey_ = key;
    sinceSource_ = QRegion();
    screen_ = QImage();
    screenDiverged_ = false;
    divergence_.reset(persistent_.size());
    scheduleRepaint(QRegion(rect()));
}

Picture Surface::Image() const
{
    const_cast<Surface *>(this)->ensurePersistent();
    return persistent_;
}

QImage Surface::screenImage() const
{
    if (screenDiverged_)
        return screen_;
    const_cast<Surface *>(this)->ensurePersistent();
    return persistent_;
}

void Surface::Move(float left, float top, std::optional<float> width, std::optional<float> height)
{
    double scale = screenTwipsPerPixel();
    if (const auto *container = qobject_cast<const Surface *>(parentWidget()))
        scale = container->unit() == Unit::Twips ? screenTwipsPerPixel() : 1.0;
    const int l = roundHalfEven(clampFar(left / scale));
    const int t = roundHalfEven(clampFar(top / scale));
    const int w = width ? std::max(0, roundHalfEven(clampFar(*width / scale))) : this->width();
    const int h = height ? std::max(0, roundHalfEven(clampFar(*height / scale))) : this->height();
    setGeometry(l, t, w, h);
}

void Surface::MouseDown(int, int, float, float) {}
void Surface::MouseMove(int, int, float, float) {}
void Surface::MouseUp(int, int, float, float) {}
void Surface::DblClick() {}

void Surface::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QImage img = screenImage();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : event->region()) {
        const QRect inside = r.intersected(img.rect());
        if (!inside.isEmpty())
            p.drawImage(inside.topLeft(), img, inside);
        const QRegion outside = QRegion(r).subtracted(QRegion(inside));
        for (const QRect &o : outside)
            p.fillRect(o, toQColor(backColor_));
    }
    pendingRepaint_ = QRegion();
}

void Surface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!persistent_.isNull())
        ensurePersistent();
}

void Surface::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
              float(unitsFrom(pos.x())), float(unitsFrom(pos.y())));
}

void Surface::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    MouseMove(heldCode(event->buttons()), shiftCode(event->modifiers()),
              float(unitsFrom(pos.x())), float(unitsFrom(pos.y())));
}

void Surface::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()),
            float(unitsFrom(pos.x())), float(unitsFrom(pos.y())));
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
            const QRegion uncovered = QRegion(QRect(e->oldPos(), child->size()))
                                          .subtracted(QRegion(child->geometry()));
            restoreFromPersistent(uncovered);
        }
        break;
    case QEvent::Resize:
        if (child->isVisible()) {
            const auto *e = static_cast<QResizeEvent *>(event);
            const QRegion uncovered = QRegion(QRect(child->pos(), e->oldSize()))
                                          .subtracted(QRegion(child->geometry()));
            restoreFromPersistent(uncovered);
        }
        break;
    case QEvent::Hide:
        restoreFromPersistent(QRegion(child->geometry()));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
