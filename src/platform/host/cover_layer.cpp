// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/cover_layer.h"

#include "platform/host/full_screen_front.h"
#include "platform/host/layer_buffers.h"
#include "platform/host/layer_children.h"
#include "platform/host/layer_pacer.h"

#include "platform/backend/event_watch.h"
#include "platform/pixels/raster.h"
#include "platform/surface/surface.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>


#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <wayland-client.h>

namespace platform::host {

namespace {

// Every layer alive, to find the ones a layer above hides.
std::vector<CoverLayer *> &allLayers()
{
    static std::vector<CoverLayer *> layers;
    return layers;
}

// Each placement of a layer on top of its siblings takes the next number:
// the highest is the top one.
quint64 nextPlacement = 0;

} // namespace

// A surface's layer: its child, found by its type.
class CoverLayer : public QObject
{
    Q_OBJECT

public:
    CoverLayer(Surface *surface, QWidget *host)
        : QObject(surface)
        , surface_(surface)
        , host_(host)
        , pacer_(host, [this] { present(); })
    {
        onEvents(surface, {QEvent::Show, QEvent::Hide}, this, [this](QEvent *e) {
            if (e->type() == QEvent::Show)
                changed(QRegion(QRect(QPoint(0, 0), surface_->deviceSize())));
            else
                unmap();
        });
        // The toolkit drops the host's surface when it hides the host and
        // makes a new one when it shows it again (possibly at the same
        // address): the layer goes with the old one.
        onEvents(host, {QEvent::Hide}, this, [this](QEvent *) { destroySurface(); });
        surface->setPresenter([this](const QRegion &device) { changed(device); });
        children_ = new LayerChildren(surface, [this](const QRegion &device) { changed(device); });
        allLayers().push_back(this);
        // A window shown for the first time gets its layers only after its
        // show events (see host::cover): a surface shown already has all of
        // itself to show.
        if (surface->isVisible())
            changed(QRegion(QRect(QPoint(0, 0), surface_->deviceSize())));
    }

    // Goes with its surface (it is a child of it), which then no longer
    // calls it.
    ~CoverLayer() override
    {
        std::erase(allLayers(), this);
        destroySurface();
    }

    // A pointer at 1 kHz changes the surface many times per frame: what
    // changed gathers in one region here and reaches the buffers once per
    // frame, when one of them goes out; in whole columns, which cost no
    // more to copy than the pixels alone.
    void changed(const QRegion &device)
    {
        damage_ += widenToColumns(device, QRect(QPoint(0, 0), surface_->deviceSize()));
        pacer_.schedule();
    }

    // A child surface that goes on a layer of its own is no longer drawn
    // into this one.
    void release(Surface *child) { children_->release(child); }

    void drawChildren(QImage &target)
    {
        children_->drawOver(surface_->screenImage(), target, QRegion(target.rect()));
    }

    // Asks the compositor to draw the layer anew within `device` (pixels of
    // its host) from the buffer it shows already, where the layer is on the
    // screen; true when it asked.
    bool redraw(const QWidget *host, const QRegion &device)
    {
        if (host != host_ || !wl_ || !mapped_ || covered_)
            return false;
        const QRegion inside = device.intersected(QRect(QPoint(0, 0), surface_->deviceSize()));
        if (inside.isEmpty())
            return false;
        for (const QRect &r : coarseDamage(inside))
            wl_surface_damage_buffer(wl_, r.x(), r.y(), r.width(), r.height());
        wl_surface_commit(wl_);
        return true;
    }

    void raise()
    {
        if (sub_ && parent_) {
            wl_subsurface_place_below(sub_, parent_);
            placement_ = ++nextPlacement;
            commitParent();
            restack();
        }
    }

private:
    void present()
    {
        if (covered_ || !surface_->isVisible() || !host_->isVisible() || damage_.isEmpty())
            return;
        if (!ensureSurface()) {
            pacer_.retry();
            return;
        }
        LayerGlobals *g = layerGlobals();
        wl_display_dispatch_queue_pending(g->display, g->queue);
        const QImage picture = surface_->screenImage();
        LayerBuffer *b = freeBuffer(surface_->deviceSize());
        if (!b) {
            pacer_.retry();
            return;
        }
        pacer_.presented();
        for (auto &each : buffers_)
            each->stale.add(damage_);
        copyStale(*b, picture);
        showLayerBuffer(wl_, *b, damage_);
        damage_ = QRegion();
        if (!mapped_) {
            mapped_ = true;
            entered_ = false;
            restack();
        }
    }

    // The compositor tells which outputs show some of the layer. One that
    // shows none of it while it is on the screen, uncovered, has something
    // else over all of it: another program's full-screen window.
    static void entered(void *data, wl_surface *, wl_output *)
    {
        auto *self = static_cast<CoverLayer *>(data);
        ++self->outputs_;
        self->entered_ = true;
    }

    static void left(void *data, wl_surface *, wl_output *)
    {
        auto *self = static_cast<CoverLayer *>(data);
        self->outputs_ = std::max(0, self->outputs_ - 1);
        // Whatever else the same answer of the compositor tells goes first.
        if (self->hiddenByOthers())
            QTimer::singleShot(0, self, [self] {
                if (self->hiddenByOthers())
                    comeToFront(self->host_);
            });
    }

    // Newer versions of the interface have more events, which a surface of
    // the version we bind never gets: they stay empty.
    static const wl_surface_listener *surfaceListener()
    {
        static const wl_surface_listener listener = [] {
            wl_surface_listener l{};
            l.enter = entered;
            l.leave = left;
            return l;
        }();
        return &listener;
    }

    // A layer shown again counts only what the compositor tells after it
    // has shown it (a leave from before may still be on its way).
    bool hiddenByOthers() const { return mapped_ && !covered_ && entered_ && outputs_ == 0; }

    // Whether this layer, shown, hides all of `other` (both start at the
    // host's origin).
    bool hides(const CoverLayer &other) const
    {
        // One not placed yet goes on top when it first shows.
        if (!mapped_ || !other.wl_ || host_ != other.host_ || placement_ <= other.placement_)
            return false;
        const QSize mine = surface_->deviceSize();
        const QSize theirs = other.surface_->deviceSize();
        return mine.width() >= theirs.width() && mine.height() >= theirs.height();
    }

    // A layer wholly hidden under another still costs the compositor its
    // share of every frame it draws there (a rubber band over the
    // selection window redraws the canvas below it too): it goes off the
    // screen while hidden, and comes back, up to date, before the one
    // above leaves.
    void restack()
    {
        for (CoverLayer *lower : allLayers()) {
            const bool hidden = std::any_of(allLayers().begin(), allLayers().end(),
                                            [&](CoverLayer *upper) { return upper->hides(*lower); });
            lower->setCovered(hidden);
        }
    }

    void setCovered(bool covered)
    {
        if (covered == covered_)
            return;
        covered_ = covered;
        if (covered) {
            if (wl_ && mapped_) {
                wl_surface_attach(wl_, nullptr, 0, 0);
                wl_surface_commit(wl_);
                wl_display_flush(layerGlobals()->display);
            }
            mapped_ = false;
            return;
        }
        // At once: the layer above is about to go.
        damage_ += QRegion(QRect(QPoint(0, 0), surface_->deviceSize()));
        pacer_.stop();
        present();
    }

    // Each frame's changes on their own (see StaleArea), the children over
    // them once the picture is in place everywhere.
    void copyStale(LayerBuffer &b, const QImage &picture)
    {
        for (const QRegion &part : b.stale.parts())
            copyPart(b.image, picture, part);
        if (children_) // made after the layer
            for (const QRegion &part : b.stale.parts())
                children_->drawOver(picture, b.image, part);
        b.stale.clear();
    }

    static void copyPart(QImage &target, const QImage &picture, const QRegion &part)
    {
        const QRegion inside = part.intersected(picture.rect());
        if (picture.format() == target.format()) {
            raster::copyRegion(target, picture, inside);
        } else {
            QPainter p(&target);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect &r : inside)
                p.drawImage(r.topLeft(), picture, r);
        }
        const QRegion outside = part.subtracted(QRegion(picture.rect()));
        if (!outside.isEmpty()) {
            QPainter p(&target);
            for (const QRect &r : outside)
                p.fillRect(r, Qt::black);
        }
    }

    LayerBuffer *freeBuffer(const QSize &size)
    {
        return freeLayerBuffer(buffers_, size);
    }

    // The layer's surface, made on the host's current one.
    bool ensureSurface()
    {
        wl_surface *parent = windowSurface(host_);
        if (!parent)
            return false;
        if (parent == parent_ && wl_)
            return true;
        destroySurface();
        parent_ = parent;
        const LayerSurface made = newLayerSurface(parent_, int(std::lround(surface_->scale())));
        wl_ = made.surface;
        sub_ = made.sub;
        outputs_ = 0;
        wl_surface_add_listener(wl_, surfaceListener(), this);
        wl_subsurface_place_below(sub_, parent_);
        placement_ = ++nextPlacement;
        for (auto &b : buffers_)
            b->stale.setAll(b->image.rect());
        damage_ = QRegion(QRect(QPoint(0, 0), surface_->deviceSize()));
        commitParent();
        return true;
    }

    // A new sub-surface and its place among its siblings take effect with
    // the parent's next commit. The host may not repaint for long (what
    // lies over its covers paints on the screen, not into its buffer): it
    // is committed now, with nothing else of its state pending (the toolkit
    // commits whatever it changes at once).
    void commitParent()
    {
        wl_surface_commit(parent_);
        wl_display_flush(layerGlobals()->display);
    }

    void unmap()
    {
        const bool wasShown = mapped_;
        mapped_ = false;
        if (wasShown)
            restack(); // the layers below first, so that none of the screen goes bare
        if (wl_) {
            wl_surface_attach(wl_, nullptr, 0, 0);
            wl_surface_commit(wl_);
        }
        // Off the screen, its place is drawn anew from the layers below.
        if (wasShown)
            redrawLayers(host_, QRegion(QRect(QPoint(0, 0), surface_->deviceSize())));
        // A hidden surface holds no screen's worth of pixels: new buffers
        // are made when it is shown again.
        buffers_.clear();
        wl_display_flush(layerGlobals()->display);
        damage_ = QRegion(QRect(QPoint(0, 0), surface_->deviceSize()));
    }

    void destroySurface()
    {
        if (sub_)
            wl_subsurface_destroy(sub_);
        if (wl_)
            wl_surface_destroy(wl_);
        sub_ = nullptr;
        wl_ = nullptr;
        parent_ = nullptr;
        if (mapped_) {
            mapped_ = false;
            restack();
        }
    }

    Surface *surface_; // our parent
    QWidget *host_;
    LayerChildren *children_ = nullptr; // a child of the surface, as we are
    wl_surface *parent_ = nullptr;
    wl_surface *wl_ = nullptr;
    wl_subsurface *sub_ = nullptr;
    std::vector<std::unique_ptr<LayerBuffer>> buffers_;
    QRegion damage_; // since the last frame went out: what it must tell, and copy
    LayerPacer pacer_;
    quint64 placement_ = 0;
    bool mapped_ = false;  // a buffer of ours is on the screen
    bool covered_ = false; // wholly under a layer above
    bool entered_ = false; // an output showed it since it was last mapped
    int outputs_ = 0;      // the outputs that show some of it
};

namespace {

CoverLayer *layerOf(Surface *surface)
{
    return surface ? surface->findChild<CoverLayer *>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace

bool showOnLayer(Surface *surface, QWidget *host)
{
    if (!surface || !host || !layerGlobals())
        return false;
    if (layerOf(surface))
        return true;
    const double scale = surface->scale();
    if (scale != std::round(scale))
        return false; // the toolkit draws a fractional scale larger and lets it shrink
    if (CoverLayer *parent = layerOf(qobject_cast<Surface *>(surface->parentWidget())))
        parent->release(surface);
    new CoverLayer(surface, host);
    return true;
}

bool onLayer(Surface *surface)
{
    return layerOf(surface) != nullptr;
}

void raiseLayer(Surface *surface)
{
    if (CoverLayer *layer = layerOf(surface))
        layer->raise();
}

void redrawLayers(const QWidget *host, const QRegion &device)
{
    bool asked = false;
    for (CoverLayer *layer : allLayers())
        asked = layer->redraw(host, device) || asked;
    if (asked)
        wl_display_flush(layerGlobals()->display);
}

void drawLayerChildren(Surface *surface, QImage &target)
{
    if (CoverLayer *layer = layerOf(surface))
        layer->drawChildren(target);
}

} // namespace platform::host

#include "cover_layer.moc"
