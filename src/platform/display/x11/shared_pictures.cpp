// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/connection.h"
#include "platform/display/x11/shared_pictures.h"

#include <X11/Xlib-xcb.h>
#include <xcb/shm.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform::x11 {

namespace {

struct Segment
{
    std::size_t bytes = 0;
    int fd = -1; // the memory file holding it, else a System V segment
    XShmSegmentInfo info = {};
    Display *attachedTo = nullptr;
    bool refused = false; // the server could not attach it: never asked again
    // The connection whose attachment is held (until it closes), and that
    // attachment; attachedTo may use it.
    Display *holder = nullptr;
    ShmSeg held = 0;
    bool borrowed = false; // info.shmseg is the holder's
};

struct Registry
{
    std::mutex lock;
    std::map<const void *, Segment> segments;
};

// Never destroyed: pictures held by other statics are released at the
// program's very end, in an order no one controls, and each one still
// looks itself up here.
Registry &registry()
{
    static Registry *const r = new Registry;
    return *r;
}

// Set by the handler while an attachment is checked.
bool attachFailed = false;

int noteFailure(Display *, XErrorEvent *)
{
    attachFailed = true;
    return 0;
}

bool attach(Display *dpy, XShmSegmentInfo *info, int fd)
{
    if (fd >= 0)
        return serverTakesMemoryFiles(dpy) && attachMemoryFile(dpy, info, fd);
    attachFailed = false;
    XSync(dpy, False);
    XErrorHandler previous = XSetErrorHandler(noteFailure);
    const bool sent = XShmAttach(dpy, info);
    // One round trip, once per picture: whether the server could attach.
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return sent && !attachFailed;
}

// Whether the server lets `dpy` read through another connection's
// attachment: one checked put of a pixel into a pixmap made for it.
bool serverLends(Display *dpy, ShmSeg segment, int depth)
{
    xcb_connection_t *c = XGetXCBConnection(dpy);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, std::uint8_t(depth), pixmap, xcb_window_t(DefaultRootWindow(dpy)), 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_shm_put_image_checked(c, pixmap, gc, 1, 1, 0, 0, 1, 1, 0, 0, std::uint8_t(depth),
                                     XCB_IMAGE_FORMAT_Z_PIXMAP, 0, xcb_shm_seg_t(segment), 0));
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    std::free(error);
    return !error;
}

} // namespace

void noteSharedPicture(const void *pixels, std::size_t bytes, int shmid, int fd)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    Segment &s = r.segments[pixels];
    s = Segment();
    s.bytes = bytes;
    s.fd = fd;
    s.info.shmid = shmid;
    s.info.shmaddr = static_cast<char *>(const_cast<void *>(pixels));
    s.info.readOnly = True;
}

void forgetSharedPicture(const void *pixels)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    const auto it = r.segments.find(pixels);
    if (it == r.segments.end())
        return;
    // Requests the server has not read yet still read the segment: it lets
    // go only after them. A connection that is gone took its attachment
    // with it.
    Segment &s = it->second;
    if (s.borrowed && s.attachedTo == x11Display()) {
        // The holder's attachment: the borrower's requests come first.
        XSync(s.attachedTo, False);
    } else if (s.attachedTo && s.attachedTo == x11Display()) {
        XShmDetach(s.attachedTo, &s.info);
        XFlush(s.attachedTo);
    }
    if (s.holder) {
        XShmSegmentInfo held = s.info;
        held.shmseg = s.held;
        XShmDetach(s.holder, &held);
        XFlush(s.holder);
    }
    r.segments.erase(it);
}

void noteServerAttachment(const void *pixels, Display *holder, ShmSeg segment)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    if (const auto it = r.segments.find(pixels); it != r.segments.end()) {
        it->second.holder = holder;
        it->second.held = segment;
    }
}

bool borrowServerAttachment(Display *dpy, const void *pixels, int depth)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    const auto it = r.segments.find(pixels);
    if (!dpy || it == r.segments.end())
        return false;
    Segment &s = it->second;
    if (!s.holder || s.attachedTo || s.refused || !XShmQueryExtension(dpy)
        || !serverLends(dpy, s.held, depth))
        return false;
    s.info.shmseg = s.held;
    s.attachedTo = dpy;
    s.borrowed = true;
    return true;
}

void forgetServerAttachments(Display *holder)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    for (auto &[pixels, s] : r.segments) {
        if (s.holder != holder)
            continue;
        s.holder = nullptr;
        // A borrower attaches for itself when it next shows the picture.
        if (s.borrowed) {
            s.attachedTo = nullptr;
            s.borrowed = false;
        }
    }
}

XShmSegmentInfo *attachedSegment(Display *dpy, const void *pixels)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    const auto it = r.segments.find(pixels);
    if (!dpy || it == r.segments.end())
        return nullptr;
    Segment &s = it->second;
    if (s.attachedTo == dpy)
        return &s.info;
    if (s.refused || s.attachedTo || !XShmQueryExtension(dpy))
        return nullptr;
    if (!attach(dpy, &s.info, s.fd)) {
        s.refused = true;
        return nullptr;
    }
    s.attachedTo = dpy;
    return &s.info;
}

} // namespace platform::x11
