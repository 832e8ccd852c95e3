// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/cover_layer.h"

#include "platform/event_watch.h"
#include "platform/frame_pacing.h"
#include "platform/raster.h"
#include "platform/surface.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include <wayland-client.h>

namespace platform::host {

namespace {

// Enough for one buffer shown, one the compositor has not given back yet
// and one to paint; more only wait longer for the compositor.
constexpr std::size_t kMaxBuffers = 3;
constexpr uint32_t kCompositorVersion = 4; // damage in buffer pixels
const char *const kLayerName = "platform.coverLayer";

// The compositor's globals on the toolkit's own connection (a sub-surface
// must be made on the connection its parent lives on), with a queue of our
// own so that the toolkit never handles their events, nor we the toolkit's.
struct Globals
{
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_compositor *compositor = nullptr;
    wl_subcompositor *subcompositor = nullptr;
    wl_shm *shm = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
            uint32_t version)
{
    auto *g = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= kCompositorVersion)
        g->compositor = static_cast<wl_compositor *>(
            wl_registry_bind(registry, name, &wl_compositor_interface, kCompositorVersion));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        g->subcompositor = static_cast<wl_subcompositor *>(
            wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        g->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kRegistryListener = {global, globalRemove};

// Bound once, on first use; null where the toolkit does not run on Wayland
// or the compositor lacks a global.
Globals *globals()
{
    static std::unique_ptr<Globals> bound = [] {
        auto g = std::make_unique<Globals>();
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        if (!native || QGuiApplication::platformName() != QLatin1String("wayland"))
            return std::unique_ptr<Globals>();
        g->display = static_cast<wl_display *>(
            native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")));
        if (!g->display)
            return std::unique_ptr<Globals>();
        g->queue = wl_display_create_queue(g->display);
        auto *wrapped = static_cast<wl_display *>(wl_proxy_create_wrapper(g->display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapped), g->queue);
        wl_registry *registry = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        wl_registry_add_listener(registry, &kRegistryListener, g.get());
        wl_display_roundtrip_queue(g->display, g->queue);
        if (!g->compositor || !g->subcompositor || !g->shm)
            return std::unique_ptr<Globals>();
        return g;
    }();
    return bound.get();
}

// What a frame tells the compositor changed: a dotted frame changes
// thousands of small rectangles, and every one would be a request of its
// own, more than the connection's buffer holds while the compositor is busy.
// Snapped to a coarse grid they are a few dozen; past that, one.
constexpr int kDamageGrid = 64;
constexpr int kMaxDamageRects = 64;

QRegion coarse(const QRegion &damage)
{
    if (damage.rectCount() <= kMaxDamageRects)
        return damage;
    QRegion snapped;
    for (const QRect &r : damage) {
        const int left = r.left() / kDamageGrid * kDamageGrid;
        const int top = r.top() / kDamageGrid * kDamageGrid;
        const int right = (r.right() / kDamageGrid + 1) * kDamageGrid;
        const int bottom = (r.bottom() / kDamageGrid + 1) * kDamageGrid;
        snapped += QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    if (snapped.rectCount() > kMaxDamageRects)
        return QRegion(damage.boundingRect());
    return snapped;
}

// One buffer in shared memory, and what changed since it was last shown.
struct Buffer
{
    wl_buffer *buffer = nullptr;
    void *data = nullptr;
    std::size_t bytes = 0;
    QImage image; // over `data`
    bool busy = false;
    QRegion stale;

    ~Buffer()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (data)
            munmap(data, bytes);
    }
};

void released(void *data, wl_buffer *)
{
    static_cast<Buffer *>(data)->busy = false;
}

const wl_buffer_listener kBufferListener = {released};

std::unique_ptr<Buffer> newBuffer(const QSize &size)
{
    Globals *g = globals();
    auto b = std::make_unique<Buffer>();
    const int stride = size.width() * 4;
    b->bytes = std::size_t(stride) * std::size_t(size.height());
    const int fd = memfd_create("torvelin-layer", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (ftruncate(fd, off_t(b->bytes)) < 0) {
        close(fd);
        return nullptr;
    }
    void *data = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    b->data = data;
    wl_shm_pool *pool = wl_shm_create_pool(g->shm, fd, int32_t(b->bytes));
    b->buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                          WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b->buffer, &kBufferListener, b.get());
    b->image = QImage(static_cast<uchar *>(data), size.width(), size.height(), stride,
                      QImage::Format_RGB32);
    b->stale = QRegion(b->image.rect());
    return b;
}

} // namespace

class CoverLayer;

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

class CoverLayer : public QObject
{
public:
    CoverLayer(Surface *surface, QWidget *host)
        : QObject(surface)
        , surface_(surface)
        , host_(host)
    {
        setObjectName(QLatin1String(kLayerName));
        frameEnd_.setSingleShot(true);
        frameEnd_.setTimerType(Qt::PreciseTimer);
        connect(&frameEnd_, &QTimer::timeout, this, [this] { present(); });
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
        allLayers().push_back(this);
    }

    // Goes with its surface (it is a child of it), which then no longer
    // calls it.
    ~CoverLayer() override
    {
        std::erase(allLayers(), this);
        destroySurface();
    }

    void changed(const QRegion &device)
    {
        for (auto &b : buffers_)
            b->stale += device;
        damage_ += device;
        schedule();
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
    // At most once per display frame, the first change after a pause at once.
    void schedule()
    {
        if (frameEnd_.isActive())
            return;
        const qint64 interval = std::chrono::nanoseconds(frameInterval(host_)).count();
        const qint64 since = last_.isValid() ? last_.nsecsElapsed() : interval;
        if (since >= interval) {
            present();
            return;
        }
        frameEnd_.start(int(std::max<qint64>((interval - since + 999'999) / 1'000'000, 1)));
    }

    void present()
    {
        if (covered_ || !surface_->isVisible() || !host_->isVisible() || damage_.isEmpty())
            return;
        // The host's surface not made yet, or every buffer still with the
        // compositor: the next frame tries again.
        const auto retry = [this] {
            frameEnd_.start(int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    frameInterval(host_))
                                    .count()));
        };
        if (!ensureSurface()) {
            retry();
            return;
        }
        Globals *g = globals();
        wl_display_dispatch_queue_pending(g->display, g->queue);
        const QImage picture = surface_->screenImage();
        Buffer *b = freeBuffer(surface_->deviceSize());
        if (!b) {
            retry();
            return;
        }
        last_.start();
        copyStale(*b, picture);
        wl_surface_attach(wl_, b->buffer, 0, 0);
        for (const QRect &r : coarse(damage_))
            wl_surface_damage_buffer(wl_, r.x(), r.y(), r.width(), r.height());
        wl_surface_commit(wl_);
        b->busy = true;
        damage_ = QRegion();
        wl_display_flush(g->display);
        if (!mapped_) {
            mapped_ = true;
            restack();
        }
    }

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
                wl_display_flush(globals()->display);
            }
            mapped_ = false;
            return;
        }
        // At once: the layer above is about to go.
        damage_ += QRegion(QRect(QPoint(0, 0), surface_->deviceSize()));
        frameEnd_.stop();
        present();
    }

    void copyStale(Buffer &b, const QImage &picture)
    {
        const QRegion inside = b.stale.intersected(picture.rect());
        if (picture.format() == b.image.format()) {
            raster::copyRegion(b.image, picture, inside);
        } else {
            QPainter p(&b.image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect &r : inside)
                p.drawImage(r.topLeft(), picture, r);
        }
        const QRegion outside = b.stale.subtracted(QRegion(picture.rect()));
        if (!outside.isEmpty()) {
            QPainter p(&b.image);
            for (const QRect &r : outside)
                p.fillRect(r, Qt::black);
        }
        b.stale = QRegion();
    }

    Buffer *freeBuffer(const QSize &size)
    {
        std::erase_if(buffers_, [&](const std::unique_ptr<Buffer> &b) {
            return !b->busy && b->image.size() != size;
        });
        for (auto &b : buffers_)
            if (!b->busy && b->image.size() == size)
                return b.get();
        if (buffers_.size() >= kMaxBuffers)
            return nullptr;
        auto b = newBuffer(size);
        if (!b)
            return nullptr;
        buffers_.push_back(std::move(b));
        return buffers_.back().get();
    }

    // The layer's surface, made on the host's current one.
    bool ensureSurface()
    {
        QWindow *window = host_->windowHandle();
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        auto *parent = window ? static_cast<wl_surface *>(native->nativeResourceForWindow(
                           QByteArrayLiteral("surface"), window))
                              : nullptr;
        if (!parent)
            return false;
        if (parent == parent_ && wl_)
            return true;
        destroySurface();
        Globals *g = globals();
        parent_ = parent;
        wl_ = wl_compositor_create_surface(g->compositor);
        sub_ = wl_subcompositor_get_subsurface(g->subcompositor, wl_, parent_);
        wl_subsurface_place_below(sub_, parent_);
        placement_ = ++nextPlacement;
        wl_subsurface_set_desync(sub_);
        // The host above takes every input: the layer takes none.
        wl_region *none = wl_compositor_create_region(g->compositor);
        wl_surface_set_input_region(wl_, none);
        wl_region_destroy(none);
        wl_surface_set_buffer_scale(wl_, int(std::lround(surface_->scale())));
        for (auto &b : buffers_)
            b->stale = QRegion(b->image.rect());
        damage_ = QRegion(QRect(QPoint(0, 0), surface_->deviceSize()));
        commitParent();
        return true;
    }

    // A new sub-surface and its place among its siblings take effect with
    // the parent's next frame: the host repaints a pixel of itself.
    void commitParent() { host_->update(QRect(0, 0, 1, 1)); }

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
        // A hidden surface holds no screen's worth of pixels (33 MB at 4K
        // each): new buffers are made when it is shown again.
        buffers_.clear();
        wl_display_flush(globals()->display);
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
    wl_surface *parent_ = nullptr;
    wl_surface *wl_ = nullptr;
    wl_subsurface *sub_ = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    QRegion damage_;
    QTimer frameEnd_;
    QElapsedTimer last_;
    quint64 placement_ = 0;
    bool mapped_ = false;  // a buffer of ours is on the screen
    bool covered_ = false; // wholly under a layer above
};

namespace {

// The layer is found by name: it is a plain class, without meta-object.
CoverLayer *layerOf(Surface *surface)
{
    QObject *found = surface ? surface->findChild<QObject *>(QLatin1String(kLayerName),
                                                            Qt::FindDirectChildrenOnly)
                             : nullptr;
    return static_cast<CoverLayer *>(found);
}

} // namespace

bool showOnLayer(Surface *surface, QWidget *host)
{
    if (!surface || !host || !globals())
        return false;
    if (layerOf(surface))
        return true;
    const double scale = surface->scale();
    if (scale != std::round(scale))
        return false; // the toolkit draws a fractional scale larger and lets it shrink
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

} // namespace platform::host
