// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/frame_paint.h"

#include "platform/backend/event_watch.h"

#include <QChildEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace platform::host {

namespace {

constexpr const char *kPaintWatch = "frame.paint";
constexpr const char *kChildWatch = "frame.children";

// Above zero while a frame is drawn into a picture: its paint events are
// then let through.
int painting = 0;

} // namespace

FramePaint::Painting::Painting()
{
    ++painting;
}

FramePaint::Painting::~Painting()
{
    --painting;
}

FramePaint::FramePaint(QWidget *frame, int scale, std::function<void(const QRegion &)> changed)
    : QObject(frame)
    , frame_(frame)
    , scale_(scale)
    , changed_(std::move(changed))
{
    takeTree(frame);
}

FramePaint::~FramePaint()
{
    for (const QPointer<QWidget> &w : std::as_const(taken_)) {
        if (!w)
            continue;
        w->setAttribute(Qt::WA_PaintOnScreen, false);
        w->update();
    }
}

// Windows of their own inside the tree (a dialog or chooser the framed
// window owns, a text box's menu, a list's popup) are ordinary windows: the
// toolkit paints them and everything in them into their own buffers, so
// neither they nor their controls are taken.
void FramePaint::takeTree(QWidget *widget)
{
    if (widget != frame_ && widget->isWindow())
        return;
    take(widget);
    for (QObject *child : widget->children())
        if (child->isWidgetType())
            takeTree(static_cast<QWidget *>(child));
}

void FramePaint::take(QWidget *widget)
{
    if (taken_.contains(widget))
        return;
    taken_.append(widget);
    // Painting on the screen as far as the toolkit knows, the control's
    // repaints come to it alone, never to the host's buffer. Its own
    // request still runs, so that the toolkit counts it as done and sends
    // the next; only its painting is left out.
    widget->setAttribute(Qt::WA_PaintOnScreen);
    watchEvents(
        widget, {QEvent::UpdateRequest, QEvent::Paint}, this,
        [this, widget](QEvent *event) {
            if (painting > 0)
                return false;
            if (widget->isVisible())
                changed_(QRegion(placeOf(widget)));
            return event->type() == QEvent::Paint;
        },
        kPaintWatch);
    // A control made later (a list's scroll bar) is taken once it is
    // ready to show.
    onEvents(
        widget, {QEvent::ChildPolished}, this,
        [this](QEvent *e) {
            QObject *child = static_cast<QChildEvent *>(e)->child();
            if (child && child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow()) {
                auto *inner = static_cast<QWidget *>(child);
                takeTree(inner);
                if (inner->isVisible())
                    changed_(QRegion(placeOf(inner)));
            }
        },
        kChildWatch);
}

QRect FramePaint::placeOf(const QWidget *widget) const
{
    const QRect logical(widget->mapTo(frame_, QPoint(0, 0)), widget->size());
    const QRect device(logical.topLeft() * scale_, logical.size() * scale_);
    return device.intersected(QRect(QPoint(0, 0), frame_->size() * scale_));
}

void FramePaint::draw(QImage &target, const QRegion &area)
{
    const QRegion inside = area.intersected(target.rect());
    if (inside.isEmpty())
        return;
    {
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &r : inside)
            p.fillRect(r, Qt::transparent);
    }
    // The frame's logical pixels that touch the area (whole ones: the
    // scale is whole, so they are exactly the area's).
    QRegion logical;
    for (const QRect &r : inside)
        logical += QRect(r.left() / scale_, r.top() / scale_,
                         (r.right() / scale_) - (r.left() / scale_) + 1,
                         (r.bottom() / scale_) - (r.top() / scale_) + 1);
    // A picture over the same pixels at the frame's pixel ratio, so that
    // the toolkit draws as it does into the host.
    QImage view(target.bits(), target.width(), target.height(), target.bytesPerLine(),
                target.format());
    view.setDevicePixelRatio(scale_);
    // Drawn as the toolkit draws them into the host: a control painting on
    // the screen would have its background filled first, even where it
    // leaves it to the one below.
    Painting now;
    setOnScreen(false);
    // The toolkit puts the region's top-left at the offset given.
    frame_->render(&view, logical.boundingRect().topLeft(), logical, QWidget::DrawChildren);
    setOnScreen(true);
}

void FramePaint::setOnScreen(bool on)
{
    for (const QPointer<QWidget> &w : std::as_const(taken_))
        if (w)
            w->setAttribute(Qt::WA_PaintOnScreen, on);
}

} // namespace platform::host
