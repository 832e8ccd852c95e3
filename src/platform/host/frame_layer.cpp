// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/frame_layer.h"

#include "platform/backend/event_watch.h"
#include "platform/host/cover_layer.h"
#include "platform/host/frame_paint.h"
#include "platform/host/layer_buffers.h"
#include "platform/host/layer_pacer.h"

#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>
#include <wayland-client.h>

namespace platform::host {

namespace {

// The layers' sub-surfaces, bottom up, as last stacked.
std::vector<wl_subsurface *> &applied()
{
    static std::vector<wl_subsurface *> subs;
    return subs;
}

} // namespace

class FrameLayer;

namespace {

FrameLayer *layerOf(QObject *frame);

} // namespace

// A frame's layer: its child, found by its type.
class FrameLayer : public QObject
{
    Q_OBJECT

public:
    FrameLayer(QWidget *frame, QWidget *host, int scale)
        : QObject(frame)
        , frame_(frame)
        , host_(host)
        , scale_(scale)
        , pacer_(host, [this] { present(); })
    {
        paint_ = new FramePaint(frame, scale, [this](const QRegion &device) { changed(device); });
        onEvents(frame,
                 {QEvent::Show, QEvent::Hide, QEvent::Move, QEvent::Resize, QEvent::ZOrderChange},
                 this, [this](QEvent *e) {
                     if (e->type() == QEvent::Hide)
                         unmap();
                     else if (e->type() == QEvent::Move)
                         place();
                     else if (e->type() == QEvent::ZOrderChange)
                         restack(host_);
                     else
                         changed(QRegion(QRect(QPoint(0, 0), deviceSize())));
                 });
        // The toolkit drops the host's surface when it hides the host: the
        // layer goes with it.
        onEvents(host, {QEvent::Hide}, this, [this](QEvent *) { destroySurface(); });
        if (frame->isVisible())
            changed(QRegion(QRect(QPoint(0, 0), deviceSize())));
    }

    ~FrameLayer() override { destroySurface(); }

    // Places the layers above the host in the order the toolkit stacks
    // their frames (the order the input goes by), when that changed.
    static void restack(QWidget *host)
    {
        std::vector<FrameLayer *> order;
        for (QObject *child : host->children()) {
            FrameLayer *layer = layerOf(child);
            if (layer && layer->sub_)
                order.push_back(layer);
        }
        std::vector<wl_subsurface *> subs;
        for (FrameLayer *layer : order)
            subs.push_back(layer->sub_);
        if (order.empty() || subs == applied())
            return;
        wl_surface *below = order.front()->parent_;
        for (FrameLayer *layer : order) {
            wl_subsurface_place_above(layer->sub_, below);
            below = layer->wl_;
        }
        applied() = subs;
        commitParent(order.front()->parent_);
    }

private:
    QSize deviceSize() const { return frame_->size() * scale_; }

    void changed(const QRegion &device)
    {
        damage_ += device;
        pacer_.schedule();
    }

    void present()
    {
        if (!frame_->isVisible() || !host_->isVisible() || damage_.isEmpty())
            return;
        if (!ensureSurface()) {
            pacer_.retry();
            return;
        }
        LayerGlobals *g = layerGlobals();
        wl_display_dispatch_queue_pending(g->display, g->queue);
        LayerBuffer *b = freeBuffer(deviceSize());
        if (!b) {
            pacer_.retry();
            return;
        }
        pacer_.presented();
        for (auto &each : buffers_)
            each->stale.add(damage_);
        paint_->draw(b->image, b->stale.united());
        b->stale.clear();
        showLayerBuffer(wl_, *b, damage_);
        damage_ = QRegion();
    }

    // The layer follows the frame; the place takes effect with the host's
    // next commit.
    void place()
    {
        if (!sub_)
            return;
        wl_subsurface_set_position(sub_, frame_->x(), frame_->y());
        commitParent(parent_);
    }

    LayerBuffer *freeBuffer(const QSize &size)
    {
        return freeLayerBuffer(buffers_, size, true);
    }

    bool ensureSurface()
    {
        wl_surface *parent = windowSurface(host_);
        if (!parent)
            return false;
        if (parent == parent_ && wl_)
            return true;
        destroySurface();
        parent_ = parent;
        const LayerSurface made = newLayerSurface(parent_, scale_);
        wl_ = made.surface;
        sub_ = made.sub;
        wl_subsurface_set_position(sub_, frame_->x(), frame_->y());
        for (auto &b : buffers_)
            b->stale.setAll(b->image.rect());
        damage_ = QRegion(QRect(QPoint(0, 0), deviceSize()));
        restack(host_); // commits the host: the place takes effect
        return true;
    }

    static void commitParent(wl_surface *parent)
    {
        // Nothing else of the host's state is pending: the toolkit commits
        // whatever it changes at once.
        wl_surface_commit(parent);
        wl_display_flush(layerGlobals()->display);
    }

    void unmap()
    {
        pacer_.stop();
        if (wl_) {
            wl_surface_attach(wl_, nullptr, 0, 0);
            wl_surface_commit(wl_);
            wl_display_flush(layerGlobals()->display);
            // What the frame leaves bare is drawn anew (see redrawLayers).
            if (!buffers_.empty())
                redrawLayers(host_, QRegion(QRect(frame_->pos() * scale_, deviceSize())));
        }
        buffers_.clear();
        damage_ = QRegion();
    }

    void destroySurface()
    {
        if (sub_) {
            std::erase(applied(), sub_);
            wl_subsurface_destroy(sub_);
        }
        if (wl_)
            wl_surface_destroy(wl_);
        sub_ = nullptr;
        wl_ = nullptr;
        parent_ = nullptr;
        damage_ = QRegion(QRect(QPoint(0, 0), deviceSize()));
    }

    QWidget *frame_; // our parent
    QWidget *host_;
    int scale_;
    FramePaint *paint_ = nullptr; // a child of the frame, as we are
    wl_surface *parent_ = nullptr;
    wl_surface *wl_ = nullptr;
    wl_subsurface *sub_ = nullptr;
    std::vector<std::unique_ptr<LayerBuffer>> buffers_;
    QRegion damage_; // since the last frame went out
    LayerPacer pacer_;
};

namespace {

FrameLayer *layerOf(QObject *frame)
{
    return frame->findChild<FrameLayer *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

bool showFrameOnLayer(QWidget *frame, QWidget *host)
{
    if (!frame || !host || !layerGlobals())
        return false;
    if (layerOf(frame))
        return true;
    const double scale = frame->devicePixelRatioF();
    if (scale != std::round(scale))
        return false; // the toolkit draws a fractional scale larger and lets it shrink
    new FrameLayer(frame, host, int(std::lround(scale)));
    return true;
}

} // namespace platform::host

#include "frame_layer.moc"
