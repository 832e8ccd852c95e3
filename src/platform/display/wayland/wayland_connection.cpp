// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/wayland/wayland_connection.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// The newest versions of the interfaces this program knows.
constexpr uint32_t kOutputVersion = 4;   // names outputs
// Binding at 3 brings the event that ends the list of buffer kinds, which ScreencopySource::grab
// waits for; below 3 it goes ahead at the first shared-memory offer.
constexpr uint32_t kScreencopyVersion = 3;

using Output = WaylandConnection::Output;

void outputGeometry(void *data, wl_output *, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char *, const char *, int32_t transform)
{
    auto *o = static_cast<Output *>(data);
    // moveTo keeps the size, so position and mode may arrive in either order.
    o->layout.moveTo(x, y);
    o->transform = transform;
}

void outputMode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    // An output may announce modes it is not using; their sizes must not replace the current one.
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<Output *>(data)->layout.setSize(QSize(width, height));
}

// Nothing to do here: open() relies on its second round trip to know the details have arrived.
void outputDone(void *, wl_output *) {}

void outputScale(void *data, wl_output *, int32_t factor)
{
    static_cast<Output *>(data)->scale = factor;
}

void outputName(void *data, wl_output *, const char *name)
{
    static_cast<Output *>(data)->name = QString::fromUtf8(name);
}

void outputDescription(void *, wl_output *, const char *) {}

// The entries follow the protocol's event order. Each needs a function, even an empty one, because
// libwayland aborts on an event whose handler is null.
const wl_output_listener kOutputListener = {outputGeometry, outputMode,  outputDone,
                                            outputScale,    outputName, outputDescription};

} // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::open()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    // From here the destructor owns the display, so a failed round trip below also cleans up
    // through it.
    std::unique_ptr<WaylandConnection> c(new WaylandConnection);
    c->display_ = display;
    c->registry_ = wl_display_get_registry(display);
    static const wl_registry_listener listener = {&WaylandConnection::global,
                                                  &WaylandConnection::globalRemove};
    wl_registry_add_listener(c->registry_, &listener, c.get());
    // The first round trip lists the globals, the second the outputs' details.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0)
        return nullptr;
    return c;
}

WaylandConnection::~WaylandConnection()
{
    if (!display_)
        return;
    // Every proxy goes before the disconnect, which frees the display they belong to. Release
    // tells the compositor the output is no longer used; older versions only have the client-side
    // destroy.
    for (const auto &o : outputs_) {
        if (wl_output_get_version(o->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(o->output);
        else
            wl_output_destroy(o->output);
    }
    if (screencopy_)
        zwlr_screencopy_manager_v1_destroy(screencopy_);
    if (shm_)
        wl_shm_destroy(shm_);
    if (registry_)
        wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void WaylandConnection::global(void *data, wl_registry *registry, uint32_t name,
                               const char *interface, uint32_t version)
{
    auto *self = static_cast<WaylandConnection *>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->shm_) {
        self->shm_ = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0
               && !self->screencopy_) {
        // Binding above the announced version is a protocol error, so the lower of the two counts:
        // a compositor offering 2 gives 2, one offering 4 gives 3.
        self->screencopyVersion_ = int(std::min(version, kScreencopyVersion));
        self->screencopy_ = static_cast<zwlr_screencopy_manager_v1 *>(wl_registry_bind(
            registry, name, &zwlr_screencopy_manager_v1_interface,
            uint32_t(self->screencopyVersion_)));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto out = std::make_unique<Output>();
        out->output = static_cast<wl_output *>(wl_registry_bind(
            registry, name, &wl_output_interface, std::min(version, kOutputVersion)));
        // The listener keeps this raw pointer. It stays good when the vector grows, because only
        // the unique_ptr moves, not the Output.
        wl_output_add_listener(out->output, &kOutputListener, out.get());
        self->outputs_.push_back(std::move(out));
    }
}

void WaylandConnection::globalRemove(void *, wl_registry *, uint32_t)
{
    // An output unplugged meanwhile: a capture of it fails and says so.
}

const WaylandConnection::Output *WaylandConnection::outputFor(const QString &name,
                                                              const QRect &where) const
{
    for (const auto &o : outputs_)
        if (!name.isEmpty() && o->name == name)
            return o.get();
    // Without names, by position (the toolkit's logical position is the
    // output's position in the layout).
    for (const auto &o : outputs_)
        if (o->layout.topLeft() == where.topLeft())
            return o.get();
    // One output can only be that screen.
    return outputs_.size() == 1 ? outputs_.front().get() : nullptr;
}

bool WaylandConnection::waitFor(const std::function<bool()> &done,
                                std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    // One fixed deadline for the whole wait, so unrelated events and interrupted polls don't
    // extend it.
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (wl_display_dispatch_pending(display_) < 0)
            return false;
        if (done())
            return true;
        // Fails as long as events are queued, so they are dispatched until the queue is empty.
        // Once it succeeds, every path must either read or cancel, or other readers of this
        // display would block.
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0)
                return false;
        }
        // EAGAIN means that the socket's buffer is full, not that the connection broke.
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                - Clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(display_);
            return false;
        }
        pollfd fd = {wl_display_get_fd(display_), POLLIN, 0};
        const int ready = poll(&fd, 1, int(left.count()));
        // Zero means the time ran out. A signal merely interrupts the poll, and the next turn
        // waits for whatever time is left.
        if (ready <= 0) {
            wl_display_cancel_read(display_);
            if (ready < 0 && errno == EINTR)
                continue;
            return false;
        }
        // This only queues the events; their handlers run in the dispatch at the top of the next
        // turn, and `done` is asked again after that.
        if (wl_display_read_events(display_) < 0)
            return false;
    }
    return true;
}

} // namespace platform
