// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/host/stale_area.h"

#include <QImage>
#include <QRegion>

#include <cstddef>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;
class QWidget;

namespace platform::host {

// The compositor's globals a layer needs, on the toolkit's own connection (a
// sub-surface must be made on the connection its parent lives on), with a
// queue of our own so that the toolkit never handles their events, nor we
// the toolkit's.
struct LayerGlobals
{
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_compositor *compositor = nullptr;
    wl_subcompositor *subcompositor = nullptr;
    wl_shm *shm = nullptr;
};

// Bound once, on first use; null where the toolkit does not run on Wayland
// or the compositor lacks a global.
LayerGlobals *layerGlobals();

// One buffer of a layer in shared memory, and what changed since it was
// last shown.
struct LayerBuffer
{
    wl_buffer *buffer = nullptr;
    void *data = nullptr;
    std::size_t bytes = 0;
    QImage image; // over `data`
    bool busy = false; // with the compositor
    StaleArea stale; // what must be drawn in before it is shown again

    ~LayerBuffer();
};

// A buffer of `size` device pixels, all of it stale; null when the system
// gives no shared memory. With `alpha`, what the buffer leaves transparent
// shows what lies below it.
std::unique_ptr<LayerBuffer> newLayerBuffer(const QSize &size, bool alpha = false);

// A buffer of `size` among `buffers` that the compositor does not hold, made
// when there are fewer than a layer needs (one shown, one the compositor has
// not given back yet, one to paint); those of another size go. Null while
// all are held.
LayerBuffer *freeLayerBuffer(std::vector<std::unique_ptr<LayerBuffer>> &buffers,
                             const QSize &size, bool alpha = false);

// The surface the toolkit shows `window` on; null before it has one.
wl_surface *windowSurface(QWidget *window);

// What a frame tells the compositor changed, in few enough rectangles.
QRegion coarseDamage(const QRegion &damage);

// A layer's surface: a sub-surface of `parent`, drawn on its own (desync),
// taking no input (the host at the same place takes it all), with buffers
// of `scale` device pixels per logical one. Its place among its siblings
// takes effect with the parent's next commit.
struct LayerSurface
{
    wl_surface *surface = nullptr;
    wl_subsurface *sub = nullptr;
};
LayerSurface newLayerSurface(wl_surface *parent, int scale);

// Shows `buffer` on `surface`, telling the compositor that `damage` changed;
// the buffer is the compositor's until it gives it back.
void showLayerBuffer(wl_surface *surface, LayerBuffer &buffer, const QRegion &damage);

} // namespace platform::host
