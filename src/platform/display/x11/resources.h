// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Owners for the X resources a capture uses, so that every way out of it
// gives them back. Only the x11 folder includes this: Xlib's macros clash
// with Qt's names.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <cstddef>
#include <memory>
#include <utility>

namespace platform::x11 {

// An image of the client library's. Images of shared memory must have
// their data pointer cleared first: the segment is not Xlib's to free.
struct ImageDeleter
{
    void operator()(XImage *image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

// For as long as it lives, failing requests on `dpy` are ignored instead of
// ending the program through Xlib's default handler. On the way out it
// waits for the server's answers to every request made meanwhile, so that
// their errors still land here.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display *dpy);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap &) = delete;
    ErrorTrap &operator=(const ErrorTrap &) = delete;

private:
    Display *dpy_;
    XErrorHandler previous_;
};

// A private System V shared memory segment, attached to this process.
class ShmSegment
{
public:
    // `ok()` tells whether it could be made.
    explicit ShmSegment(std::size_t bytes);
    ~ShmSegment();
    ShmSegment(const ShmSegment &) = delete;
    ShmSegment &operator=(const ShmSegment &) = delete;

    bool ok() const { return data_ != nullptr; }
    int id() const { return id_; }
    char *data() const { return data_; }
    std::size_t size() const { return size_; }
    // Marked for removal, the segment goes away once everyone attached to it
    // has detached: the server cannot keep it alive after a crash of ours.
    void markForRemoval();

private:
    int id_ = -1;
    char *data_ = nullptr;
    std::size_t size_ = 0;
    bool removed_ = false;
};

// Whether the server of `dpy` can attach memory it is handed as a file
// (shared memory 1.2, over a local socket, which alone can carry files).
bool serverTakesMemoryFiles(Display *dpy);

// Has the server attach the memory file `fd` as the segment of `info`
// (which gets its id); false where it could not. One round trip.
bool attachMemoryFile(Display *dpy, XShmSegmentInfo *info, int fd);

// The X server attached to a shared memory segment, for as long as this
// lives.
class ShmAttachment
{
public:
    // A System V segment, or with `fd` the memory file that holds it.
    ShmAttachment(Display *dpy, XShmSegmentInfo *info, int fd = -1);
    ~ShmAttachment();
    ShmAttachment(const ShmAttachment &) = delete;
    ShmAttachment &operator=(const ShmAttachment &) = delete;

    bool ok() const { return attached_; }
    // The server stays attached until the connection closes: another
    // connection attaching the segment meanwhile shares the server's
    // mapping of it, pages and all.
    void keepForConnection() { attached_ = false; }

private:
    Display *dpy_;
    XShmSegmentInfo *info_;
    bool attached_;
};

// An object on the server (a damage record, a region), destroyed with its
// holder.
template <auto destroy>
class ServerObject
{
public:
    ServerObject() = default;
    ServerObject(Display *dpy, XID id) : dpy_(dpy), id_(id) {}
    ~ServerObject() { reset(); }
    ServerObject(const ServerObject &) = delete;
    ServerObject &operator=(const ServerObject &) = delete;
    ServerObject &operator=(ServerObject &&other) noexcept
    {
        if (this != &other) {
            reset();
            dpy_ = std::exchange(other.dpy_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }

    XID get() const { return id_; }
    void reset()
    {
        if (dpy_ && id_)
            destroy(dpy_, id_);
        id_ = 0;
    }

private:
    Display *dpy_ = nullptr;
    XID id_ = 0;
};

using DamageHandle = ServerObject<XDamageDestroy>;
using RegionHandle = ServerObject<XFixesDestroyRegion>;

} // namespace platform::x11
