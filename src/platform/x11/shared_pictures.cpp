// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/connection.h"
#include "platform/x11/shared_pictures.h"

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
    if (s.attachedTo && s.attachedTo == x11Display()) {
        XShmDetach(s.attachedTo, &s.info);
        XFlush(s.attachedTo);
    }
    r.segments.erase(it);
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
