// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/layer_children.h"

#include "platform/backend/event_watch.h"
#include "platform/host/cover_layer.h"
#include "platform/surface/control_compose.h"
#include "platform/surface/surface.h"

#include <QChildEvent>
#include <QImage>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace platform::host {

namespace {

constexpr const char *kPlaceWatch = "layer.childPlace";
constexpr const char *kPaintWatch = "layer.childPaint";

} // namespace

LayerChildren::LayerChildren(Surface *surface, std::function<void(const QRegion &)> changed)
    : QObject(surface)
    , surface_(surface)
    , changed_(std::move(changed))
{
    for (QObject *child : surface->children())
        if (child->isWidgetType())
            take(static_cast<QWidget *>(child));
    onEvents(surface, {QEvent::ChildAdded}, this, [this](QEvent *e) {
        // Announced from QObject's constructor, before the child is made.
        QMetaObject::invokeMethod(
            this,
            [this, child = QPointer<QObject>(static_cast<QChildEvent *>(e)->child())] {
                if (child && child->isWidgetType())
                    take(static_cast<QWidget *>(child.data()));
            },
            Qt::QueuedConnection);
    });
}

LayerChildren::~LayerChildren()
{
    for (const QPointer<QWidget> &child : std::as_const(children_)) {
        if (!child)
            continue;
        if (auto *s = qobject_cast<Surface *>(child.data()))
            s->setPresenter({});
        else
            child->setAttribute(Qt::WA_PaintOnScreen, false);
        child->update();
    }
}

void LayerChildren::take(QWidget *child)
{
    if (child->isWindow() || child->parentWidget() != surface_ || children_.contains(child))
        return;
    children_.append(child);
    if (auto *s = qobject_cast<Surface *>(child))
        takeSurface(s);
    else
        takeControl(child);
    // Shown, hidden or moved, both the place it leaves and the place it
    // takes change; a hidden child moves without changing anything (the
    // toolkit hands a child placed before its window was shown the move
    // and the resize only then).
    onEvents(
        child, {QEvent::Move, QEvent::Resize, QEvent::Show, QEvent::Hide}, this,
        [this, child](QEvent *e) {
            if (child->parentWidget() != surface_ || !children_.contains(child))
                return;
            const bool moved = e->type() == QEvent::Move || e->type() == QEvent::Resize;
            if (moved && !child->isVisible())
                return;
            QRegion area(placeOf(child));
            if (e->type() == QEvent::Move)
                area += placeOf(QRect(static_cast<QMoveEvent *>(e)->oldPos(), child->size()));
            else if (e->type() == QEvent::Resize)
                area += placeOf(QRect(child->pos(), static_cast<QResizeEvent *>(e)->oldSize()));
            changedAt(area);
        },
        kPlaceWatch);
    if (child->isVisible())
        changedAt(QRegion(placeOf(child)));
}

void LayerChildren::takeSurface(Surface *child)
{
    // What the child changes in its own pictures changes the layer there.
    child->setPresenter([this, child](const QRegion &device) {
        if (child->isVisible())
            changedAt(device.translated(placeOf(child).topLeft()));
    });
}

void LayerChildren::takeControl(QWidget *child)
{
    // Whatever the toolkit would repaint of the control, the layer draws
    // anew. Its own request still runs, so that the toolkit counts it as
    // done and sends the next; only its painting is left out.
    child->setAttribute(Qt::WA_PaintOnScreen);
    watchEvents(
        child, {QEvent::UpdateRequest, QEvent::Paint}, this,
        [this, child](QEvent *event) {
            if (child == rendering_ || !children_.contains(child))
                return false;
            if (child->isVisible())
                changedAt(QRegion(placeOf(child)));
            return event->type() == QEvent::Paint;
        },
        kPaintWatch);
}

void LayerChildren::release(Surface *child)
{
    if (!children_.removeOne(child))
        return;
    if (child->isVisible())
        changedAt(QRegion(placeOf(child)));
}

QRect LayerChildren::placeOf(const QWidget *child) const
{
    if (auto *s = qobject_cast<const Surface *>(child))
        return QRect(placeOf(child->geometry()).topLeft(), s->deviceSize());
    return placeOf(child->geometry());
}

int LayerChildren::scale() const
{
    // Layers are shown at whole scales only: a logical pixel is a whole
    // number of device pixels.
    return int(std::lround(surface_->scale()));
}

QRect LayerChildren::placeOf(const QRect &logical) const
{
    const int s = scale();
    return QRect(logical.topLeft() * s, logical.size() * s);
}

void LayerChildren::changedAt(const QRegion &device)
{
    const QRegion inside = device.intersected(QRect(QPoint(0, 0), surface_->deviceSize()));
    if (!inside.isEmpty())
        changed_(inside);
}

void LayerChildren::drawOver(const QImage &picture, QImage &target, const QRegion &area)
{
    // Bottom up, as the toolkit stacks them; each where it lies, as far
    // as the surface shows it.
    for (QObject *object : surface_->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || !child->isVisible() || !children_.contains(child))
            continue;
        QRegion inside = area.intersected(placeOf(child)).intersected(target.rect());
        if (auto *s = qobject_cast<Surface *>(child)) {
            if (!inside.isEmpty())
                drawSurface(s, target, inside);
            continue;
        }
        // A control holding surfaces on layers of their own (a picture
        // box's border around its client area) is drawn where they leave
        // it uncovered.
        for (Surface *inner : child->findChildren<Surface *>()) {
            if (inner->isVisible() && onLayer(inner))
                inside -=
                    QRect(inner->mapTo(surface_, QPoint(0, 0)) * scale(), inner->deviceSize());
        }
        if (!inside.isEmpty())
            drawControl(child, picture, target, inside);
    }
}

void LayerChildren::drawSurface(Surface *child, QImage &target, const QRegion &inside) const
{
    // As the child paints itself: its picture, its back colour past it.
    QImage picture = child->screenImage();
    picture.setDevicePixelRatio(1); // device pixels, one for one
    const QPoint at = placeOf(child).topLeft();
    const QRect shown(at, picture.size());
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : inside) {
        const QRect from = r.intersected(shown);
        if (!from.isEmpty())
            p.drawImage(from.topLeft(), picture, from.translated(-at));
        for (const QRect &o : QRegion(r).subtracted(QRegion(shown)))
            p.fillRect(o, toQColor(child->BackColor()));
    }
}

void LayerChildren::drawControl(QWidget *child, const QImage &picture, QImage &target,
                                const QRegion &inside)
{
    // Drawn by the toolkit over the surface's picture behind it, one
    // rectangle at a time.
    const QRect place = placeOf(child);
    const QRgb past = toQColor(surface_->BackColor()).rgb();
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &area : inside) {
        rendering_ = child;
        const ComposedControl composed = composeControl(child, place, picture, area, scale(), past);
        rendering_ = nullptr;
        p.drawImage(area.topLeft(), composed.image, area.translated(-composed.at));
    }
}

} // namespace platform::host
