// SPDX-License-Identifier: GPL-3.0-or-later
// A window shown straight from its pictures: the presenter puts the damaged
// device pixels into the window, and the toolkit keeps no buffer of the
// window's (a whole screen of memory for a window that covers it).
#include "platform/surface.h"

#include "platform/event_watch.h"
#include "platform/window_buffer.h"
#include "platform/window_present.h"

#include <QPainter>

namespace platform {

namespace {

constexpr const char *kChildPaintWatch = "surface.childPaint";

} // namespace

void Surface::presentDirectly()
{
    if (windowPresenter_ || !isWindow())
        return;
    WindowPresenter *presenter = windowPresenter();
    if (!presenter)
        return;
    // Set first: the toolkit asks for the paint engine when the attribute
    // is set.
    windowPresenter_ = presenter;
    setAttribute(Qt::WA_PaintOnScreen);
    for (QObject *child : children()) {
        if (child->isWidgetType())
            watchChildPainting(static_cast<QWidget *>(child));
    }
    releaseBuffer(this);
    update();
}

QPaintEngine *Surface::paintEngine() const
{
    // A child of a window presented directly is asked too, and has none.
    return windowPresenter_ || window()->testAttribute(Qt::WA_PaintOnScreen) ? nullptr
                                                                        : QWidget::paintEngine();
}

void Surface::presentRegion(const QRegion &logical)
{
    const QImage shown = screenImage();
    QRegion device;
    for (const QRect &r : logical)
        device += toDevice(QRegion(r)).boundingRect();
    // Child controls are drawn over the picture where they are.
    QRegion underChildren;
    QList<QWidget *> over;
    for (QObject *object : children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        const QRect place = toDevice(QRegion(child->geometry())).boundingRect();
        if (!device.intersects(place))
            continue;
        underChildren += place;
        const auto *surface = qobject_cast<Surface *>(child);
        if (!surface || !surface->presentsDirectly())
            over.append(child); // else it presents itself
    }
    const QRegion picture = device.intersected(shown.rect());
    windowPresenter_->present(this, shown, picture.subtracted(underChildren));
    windowPresenter_->fill(this, device.subtracted(QRegion(shown.rect())).subtracted(underChildren),
                     toQColor(backColor_).rgb());
    for (QWidget *child : std::as_const(over))
        presentChild(child, shown, device);
    pendingRepaint_ -= device;
}

void Surface::presentChild(QWidget *child, const QImage &shown, const QRegion &device)
{
    // The child is drawn whole, over what the surface shows behind it, in
    // a picture of its own place; only the damaged part of it goes out.
    const QRect place = toDevice(QRegion(child->geometry())).boundingRect();
    QImage composed(place.size(), SurfaceBuffers::kFormat);
    composed.fill(toQColor(backColor_));
    {
        QPainter p(&composed);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), shown, place);
        // The toolkit would fill the background of a child painting on the
        // screen even where it is transparent; it is filled here instead,
        // where the child asks for it.
        if (child->autoFillBackground())
            p.fillRect(composed.rect(), child->palette().brush(child->backgroundRole()));
    }
    composed.setDevicePixelRatio(scale());
    renderingChild_ = child;
    child->render(&composed, QPoint(), QRegion(), QWidget::DrawChildren);
    renderingChild_ = nullptr;
    // A child of a window presented directly has a native window of its
    // own, above the surface's: the child's part goes there.
    if (child->internalWinId()) {
        windowPresenter_->present(child, composed,
                            device.intersected(place).translated(-place.topLeft()));
    } else {
        windowPresenter_->present(this, composed, device.intersected(place), place.topLeft());
    }
}

void Surface::watchChildPainting(QWidget *child)
{
    // A child surface with a native window of its own presents itself
    // into it the same way.
    if (auto *surface = qobject_cast<Surface *>(child); surface && child->internalWinId()) {
        surface->windowPresenter_ = windowPresenter_;
        for (QObject *grandchild : surface->children()) {
            if (grandchild->isWidgetType())
                surface->watchChildPainting(static_cast<QWidget *>(grandchild));
        }
        return;
    }
    // A child cannot paint itself without the window's buffer; what it
    // asks to repaint is repainted through this surface instead. Its own
    // request still runs, so that the toolkit counts it as done and sends
    // the next; only its painting is left out.
    child->setAttribute(Qt::WA_NoSystemBackground);
    watchEvents(
        child, {QEvent::UpdateRequest, QEvent::Paint}, this,
        [this, child](QEvent *event) {
            if (!windowPresenter_ || child->parentWidget() != this)
                return false;
            if (child == renderingChild_)
                return false;
            // An exposure of the child's own native window comes as a
            // paint alone.
            update(child->geometry());
            return event->type() == QEvent::Paint;
        },
        kChildPaintWatch);
}

} // namespace platform
