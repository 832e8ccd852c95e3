// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/layer_buffers.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <wayland-client.h>

namespace platform::host {

namespace {

// Puts pictures painted in shared memory on sub-surfaces of a toolkit window's surface.
// layerGlobals binds what the rest needs from the compositor; newLayerBuffer and newLayerSurface
// use its result unchecked, so a caller must have seen it non-null first. A buffer goes round in a
// circle: freeLayerBuffer hands out one that is not busy, the caller paints its image,
// showLayerBuffer commits it and marks it busy, and the compositor's release event, handled on our
// own queue, makes it free again.
constexpr uint32_t kCompositorVersion = 4; // damage in buffer pixels

void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
            uint32_t version)
{
    auto *g = static_cast<LayerGlobals *>(data);
    // A compositor that offers only version 3 is passed over, as binding a version above the
    // offered one is a protocol error; the field then stays null and layerGlobals gives null.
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

// The pointer is the one newLayerBuffer registered, so a LayerBuffer must keep its address for
// life; that is why the lists hold them by unique_ptr.
void released(void *data, wl_buffer *)
{
    static_cast<LayerBuffer *>(data)->busy = false;
}

const wl_buffer_listener kBufferListener = {released};

// What a frame tells the compositor changed: a dotted frame changes
// thousands of small rectangles, and every one would be a request of its
// own, more than the connection's buffer holds while the compositor is busy.
// Snapped to a coarse grid they are a few dozen; past that, one.
constexpr int kDamageGrid = 64;
constexpr int kMaxDamageRects = 64;

// More buffers than one shown, one the compositor has not given back yet
// and one to paint would only wait longer for the compositor.
constexpr std::size_t kMaxBuffers = 3;

} // namespace

LayerGlobals *layerGlobals()
{
    // A null outcome is kept like a good one: later calls do not try again.
    static std::unique_ptr<LayerGlobals> bound = [] {
        auto g = std::make_unique<LayerGlobals>();
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        if (!native || QGuiApplication::platformName() != QLatin1String("wayland"))
            return std::unique_ptr<LayerGlobals>();
        g->display = static_cast<wl_display *>(
            native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")));
        if (!g->display)
            return std::unique_ptr<LayerGlobals>();
        g->queue = wl_display_create_queue(g->display);
        // A new proxy inherits the queue of the one it is made from. Going through a wrapper puts
        // the registry, and so the globals and buffers made from it, on our queue from their first
        // event on, while the toolkit's display object keeps its own.
        auto *wrapped = static_cast<wl_display *>(wl_proxy_create_wrapper(g->display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapped), g->queue);
        wl_registry *registry = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        wl_registry_add_listener(registry, &kRegistryListener, g.get());
        // One round trip is enough: the compositor announces its globals before it answers, and
        // global() binds them as they arrive.
        wl_display_roundtrip_queue(g->display, g->queue);
        if (!g->compositor || !g->subcompositor || !g->shm)
            return std::unique_ptr<LayerGlobals>();
        // What the compositor tells about our surfaces (a buffer given back,
        // a layer gone off the screen) is handled whenever the program has
        // nothing else to do, not only when a layer next paints: a frozen
        // screen may not paint again for long.
        if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance()) {
            wl_display *display = g->display;
            wl_event_queue *queue = g->queue;
            // Handles only events already read from the connection, so it cannot block the loop.
            QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, loop,
                             [display, queue] { wl_display_dispatch_queue_pending(display, queue); });
        }
        return g;
    }();
    return bound.get();
}

LayerBuffer::~LayerBuffer()
{
    // The proxy goes first, so that no release event can reach a buffer that is gone. The image
    // does not own its pixels and must not be used after the unmapping.
    if (buffer)
        wl_buffer_destroy(buffer);
    if (data)
        munmap(data, bytes);
}

std::unique_ptr<LayerBuffer> newLayerBuffer(const QSize &size, bool alpha)
{
    LayerGlobals *g = layerGlobals();
    auto b = std::make_unique<LayerBuffer>();
    // Both formats take four bytes a pixel: 100 by 50 pixels give a stride of 400 and 20000 bytes.
    const int stride = size.width() * 4;
    b->bytes = std::size_t(stride) * std::size_t(size.height());
    const int fd = memfd_create("torvelin-layer", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // The new memory file is empty; touching a mapping past its end would kill the program.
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
                                          alpha ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and the mapping outlasts the descriptor, so
    // neither is needed any longer.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b->buffer, &kBufferListener, b.get());
    b->image = QImage(static_cast<uchar *>(data), size.width(), size.height(), stride,
                      alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    b->stale.setAll(b->image.rect());
    return b;
}

LayerBuffer *freeLayerBuffer(std::vector<std::unique_ptr<LayerBuffer>> &buffers,
                             const QSize &size, bool alpha)
{
    // A busy buffer of the old size stays, as the compositor may still read it, and counts towards
    // kMaxBuffers until a later call finds it given back.
    std::erase_if(buffers, [&](const std::unique_ptr<LayerBuffer> &b) {
        return !b->busy && b->image.size() != size;
    });
    // Nothing is marked here: until the buffer is shown, another call can return the same one.
    for (auto &b : buffers)
        if (!b->busy && b->image.size() == size)
            return b.get();
    if (buffers.size() >= kMaxBuffers)
        return nullptr;
    auto b = newLayerBuffer(size, alpha);
    if (!b)
        return nullptr;
    buffers.push_back(std::move(b));
    return buffers.back().get();
}

wl_surface *windowSurface(QWidget *window)
{
    QWindow *handle = window ? window->windowHandle() : nullptr;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return handle && native ? static_cast<wl_surface *>(native->nativeResourceForWindow(
                                  QByteArrayLiteral("surface"), handle))
                            : nullptr;
}

QRegion coarseDamage(const QRegion &damage)
{
    if (damage.rectCount() <= kMaxDamageRects)
        return damage;
    QRegion snapped;
    for (const QRect &r : damage) {
        // Grown outwards to whole cells: a rectangle from 70 to 130 becomes 64 to 191, since QRect
        // counts its right and bottom edges in.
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

LayerSurface newLayerSurface(wl_surface *parent, int scale)
{
    LayerGlobals *g = layerGlobals();
    LayerSurface made;
    made.surface = wl_compositor_create_surface(g->compositor);
    made.sub = wl_subcompositor_get_subsurface(g->subcompositor, made.surface, parent);
    wl_subsurface_set_desync(made.sub);
    // A region with nothing added is empty and takes no input; passing null instead would mean the
    // whole surface.
    wl_region *none = wl_compositor_create_region(g->compositor);
    wl_surface_set_input_region(made.surface, none);
    wl_region_destroy(none);
    wl_surface_set_buffer_scale(made.surface, scale);
    return made;
}

void showLayerBuffer(wl_surface *surface, LayerBuffer &buffer, const QRegion &damage)
{
    // Buffer and damage only wait on the surface until the commit applies them together.
    wl_surface_attach(surface, buffer.buffer, 0, 0);
    for (const QRect &r : coarseDamage(damage))
        wl_surface_damage_buffer(surface, r.x(), r.y(), r.width(), r.height());
    wl_surface_commit(surface);
    buffer.busy = true;
    // Without the flush the requests could sit in the connection's buffer until something else
    // sends them.
    wl_display_flush(layerGlobals()->display);
}

} // namespace platform::host
