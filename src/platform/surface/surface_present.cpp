// SPDX-License-Identifier: GPL-3.0-or-later
// A window shown straight from its pictures: the presenter puts the damaged
// device pixels into the window, and the toolkit keeps no buffer of the
// window's (a whole screen of memory for a window that covers it).
#include "platform/surface/surface.h"

#include "platform/backend/event_watch.h"
#include "platform/backend/pointer_reader.h"
#include "platform/backend/window_presenter.h"
#include "platform/display/backends.h"
#include "platform/surface/control_compose.h"
#include "platform/surface/window_buffer.h"

#include <QPainter>

#include <cmath>
#include <utility>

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
    // A copy: the watches made here are children of this surface too.
    const QObjectList kids = children();
    for (QObject *child : kids) {
        if (child->isWidgetType())
            watchChildPainting(static_cast<QWidget *>(child));
    }
    releaseBuffer(this);
    // Such a window draws on every pointer move: its moves are read where
    // they are drawn, without a hop between threads.
    if (PointerReader *reader = pointerReader())
        reader->readPointerOf(this);
    update();
}

bool paintedOnScreen(const QWidget *widget)
{
    return widget->testAttribute(Qt::WA_PaintOnScreen)
           || widget->window()->testAttribute(Qt::WA_PaintOnScreen);
}

QPaintEngine *Surface::paintEngine() const
{
    // A child of a window presented directly is asked too, and has none;
    // nor has a surface whose presenter shows it.
    return windowPresenter_ || presenter_ || paintedOnScreen(this) ? nullptr
                                                                   : QWidget::paintEngine();
}

void Surface::presentRegion(const QRegion &logical)
{
    QRegion device;
    for (const QRect &r : logical)
        device += toDevice(QRegion(r)).boundingRect();
    // A child surface without a native window of its own goes into its
    // window's, at its place there, as far as its parent shows it.
    QWidget *target = this;
    QPoint origin;
    if (!isWindow() && !internalWinId()) {
        target = window();
        const QPoint at = mapTo(target, QPoint(0, 0));
        origin = QPoint(int(std::lround(at.x() * scale())), int(std::lround(at.y() * scale())));
        const QRect parentArea(mapFromParent(QPoint(0, 0)), parentWidget()->size());
        device &= toDevice(QRegion(parentArea)).boundingRect();
    }
    // Child controls are drawn over the picture where they are, each where
    // no later (higher) one covers it.
    QRegion underChildren;
    QList<std::pair<QWidget *, QRegion>> over;
    QList<Surface *> surfaces;
    const QObjectList kids = children();
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        auto *child = qobject_cast<QWidget *>(*it);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        const QRegion place = toDevice(QRegion(child->geometry())).boundingRect();
        const QRegion visible = device.intersected(place).subtracted(underChildren);
        underChildren += place;
        if (visible.isEmpty())
            continue;
        auto *surface = qobject_cast<Surface *>(child);
        if (surface && surface->presentsDirectly()) {
            surfaces.append(surface);
            continue;
        }
        // A control holding surfaces of its own (a picture box's border
        // around its client area) is drawn where they leave it uncovered.
        QRegion uncovered = visible;
        for (Surface *inner : child->findChildren<Surface *>(Qt::FindDirectChildrenOnly)) {
            if (!inner->isVisible() || !inner->presentsDirectly())
                continue;
            const QPoint at = inner->mapTo(this, QPoint(0, 0));
            uncovered -= toDevice(QRegion(QRect(at, inner->size()))).boundingRect();
            surfaces.append(inner);
        }
        if (!uncovered.isEmpty())
            over.append({child, uncovered});
    }
    // A surface its children cover whole (a window holding one picture
    // box) never needs pictures of its own.
    const QRegion own = device.subtracted(underChildren);
    QImage shown;
    if (!own.isEmpty() || !over.isEmpty())
        shown = screenImage();
    if (!own.isEmpty()) {
        windowPresenter_->present(target, shown, own.intersected(shown.rect()).translated(origin),
                                  origin);
        windowPresenter_->fill(target, own.subtracted(QRegion(shown.rect())).translated(origin),
                               toQColor(backColor_).rgb());
    }
    for (const auto &[child, visible] : std::as_const(over))
        presentChild(child, shown, visible, target, origin);
    // Each child surface gets its own part alone: it fills whatever it is
    // given beyond its picture with its back colour.
    for (Surface *surface : std::as_const(surfaces)) {
        const QPoint at = surface->mapTo(this, QPoint(0, 0));
        const QRegion part =
            device.intersected(toDevice(QRegion(QRect(at, surface->size()))).boundingRect());
        surface->presentRegion(toLogical(part).translated(-at));
    }
    pendingRepaint_ -= device;
}

void Surface::presentChild(QWidget *child, const QImage &shown, const QRegion &visible,
                           QWidget *target, QPoint origin)
{
    // The child is drawn over what the surface shows behind it, one damaged
    // rectangle at a time.
    const QRect place = toDevice(QRegion(child->geometry())).boundingRect();
    for (const QRect &area : visible) {
        renderingChild_ = child;
        const ComposedControl composed =
            composeControl(child, place, shown, area, scale(), toQColor(backColor_).rgb());
        renderingChild_ = nullptr;
        // A child with a native window of its own lies above the surface's:
        // its part goes there.
        if (child->internalWinId())
            windowPresenter_->present(child, composed.image,
                                      QRegion(area.translated(-place.topLeft())),
                                      composed.at - place.topLeft());
        else
            windowPresenter_->present(target, composed.image, QRegion(area.translated(origin)),
                                      composed.at + origin);
    }
}

void Surface::watchChildPainting(QWidget *child)
{
    // A window of its own among the children (a dialog this window owns)
    // paints itself, into its own buffer.
    if (child->isWindow())
        return;
    // The toolkit leaves out of a window's repaint whatever opaque children
    // cover; here the window draws them itself.
    child->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // A child surface presents itself the same way, into its native
    // window if it has one, else at its place in the window's.
    if (auto *surface = qobject_cast<Surface *>(child)) {
        surface->windowPresenter_ = windowPresenter_;
        const QObjectList grandchildren = surface->children(); // watches join them
        for (QObject *grandchild : grandchildren) {
            if (grandchild->isWidgetType())
                surface->watchChildPainting(static_cast<QWidget *>(grandchild));
        }
        // Qt asks a child of a window painted on the screen to paint
        // itself whenever it moves (a request posted to it, a wake-up of
        // the event loop and a present of its pixels at once, past the
        // window's frame pacing): for the eraser's image, at every pointer
        // move. The window shows the child instead, with its frame. Held
        // here, the request leaves the child marked for repainting, and Qt
        // posts no other until it is hidden; whatever the child draws
        // reaches the window through scheduleRepaint, and its moves and
        // resizes through watchChild.
        watchEvents(
            surface, {QEvent::UpdateRequest}, this,
            [this, surface](QEvent *) {
                if (!paintsInWindow(surface))
                    return false;
                repaintInWindow(surface);
                return true;
            },
            kChildPaintWatch);
        return;
    }
    for (Surface *inner : child->findChildren<Surface *>(Qt::FindDirectChildrenOnly))
        watchChildPainting(inner);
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
            repaintInWindow(child);
            return event->type() == QEvent::Paint;
        },
        kChildPaintWatch);
}

bool Surface::paintsInWindow(const QWidget *child) const
{
    const auto *surface = qobject_cast<const Surface *>(child);
    return windowPresenter_ && surface && surface->presentsDirectly()
           && child->parentWidget() == this && !child->internalWinId();
}

void Surface::repaintInWindow(QWidget *child)
{
    // Through the window itself: this surface may be a child shown in the
    // window's pixels too, and then held like the child.
    QWidget *win = window();
    win->update(QRect(child->mapTo(win, QPoint(0, 0)), child->size()));
}

} // namespace platform
