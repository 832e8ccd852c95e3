// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_output;
struct wl_shm;
struct zwlr_screencopy_manager_v1;

namespace platform {

// A connection of our own to the compositor, beside the toolkit's: requests
// and answers on it never mix with the toolkit's event handling, so a
// capture can wait for its answer right where it is asked for.
class WaylandConnection
{
public:
    struct Output
    {
        wl_output *output = nullptr;
        QString name;  // the compositor's name for it (wl_output 4), or empty
        QRect layout;  // position and mode size as announced (device pixels)
        int scale = 1;
        int transform = 0; // how it shows its buffer (wl_output's transform)
    };

    // Connects to WAYLAND_DISPLAY and learns its globals; null when it cannot.
    static std::unique_ptr<WaylandConnection> open();
    ~WaylandConnection();

    wl_display *display() const { return display_; }
    wl_shm *shm() const { return shm_; }
    zwlr_screencopy_manager_v1 *screencopy() const { return screencopy_; }
    int screencopyVersion() const { return screencopyVersion_; }
    const std::vector<std::unique_ptr<Output>> &outputs() const { return outputs_; }

    // The output that shows the toolkit's screen called `name` at `where`;
    // null when none is known to (a picture of another would not be of it).
    const Output *outputFor(const QString &name, const QRect &where) const;

    // Sends what is queued and handles answers until `done` says so or the
    // time is up (false then, or when the connection broke).
    bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit);

private:
    WaylandConnection() = default;
    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t version);
    static void globalRemove(void *data, wl_registry *registry, uint32_t name);

    wl_display *display_ = nullptr;
    wl_registry *registry_ = nullptr;
    wl_shm *shm_ = nullptr;
    zwlr_screencopy_manager_v1 *screencopy_ = nullptr;
    int screencopyVersion_ = 0;
    std::vector<std::unique_ptr<Output>> outputs_;
};

} // namespace platform
