// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/resources.h"

#include <X11/Xlib-xcb.h>
#include <xcb/shm.h>

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <cstdlib>

namespace platform::x11 {

namespace {

// Xlib ignores the returned value; returning at all is what lets the program go on.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// shmat reports failure as -1, not as null, so a null test would miss it.
char *const shmFailed = reinterpret_cast<char *>(-1);

} // namespace

// The handler belongs to the process, not to `dpy`: traps must end in the reverse order of their
// making, or an older handler is put back too early.
ErrorTrap::ErrorTrap(Display *dpy)
    : dpy_(dpy)
    , previous_(XSetErrorHandler(ignoreError))
{
}

ErrorTrap::~ErrorTrap()
{
    // This must come before the handler is put back, or late errors would reach the previous one.
    XSync(dpy_, False);
    XSetErrorHandler(previous_);
}

ShmSegment::ShmSegment(std::size_t bytes)
{
    id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id_ < 0)
        return;
    char *data = static_cast<char *>(shmat(id_, nullptr, 0));
    // The id is kept although data_ stays null, so the destructor still removes the segment.
    if (data == shmFailed)
        return;
    data_ = data;
    size_ = bytes;
}

ShmSegment::~ShmSegment()
{
    if (data_)
        shmdt(data_);
    markForRemoval();
}

// Safe to repeat: a capture marks the segment as soon as the server has attached, and the
// destructor's later call then does nothing.
void ShmSegment::markForRemoval()
{
    if (id_ >= 0 && !removed_)
        shmctl(id_, IPC_RMID, nullptr);
    removed_ = true;
}

bool serverTakesMemoryFiles(Display *dpy)
{
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    // Version 1.1 is refused; 1.2 and 2.0 pass.
    if (!XShmQueryVersion(dpy, &major, &minor, &pixmaps) || (major == 1 && minor < 2) || major < 1)
        return false;
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    return getsockname(ConnectionNumber(dpy), reinterpret_cast<sockaddr *>(&address), &length) == 0
        && address.ss_family == AF_UNIX;
}

bool attachMemoryFile(Display *dpy, XShmSegmentInfo *info, int fd)
{
    // The connection sends the file and closes what it sent: a copy of it.
    const int sent = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (sent < 0)
        return false;
    xcb_connection_t *c = XGetXCBConnection(dpy);
    // XShmAttach would choose this id itself; the direct request needs it set here, and XShmDetach
    // later names the segment by it.
    info->shmseg = xcb_generate_id(c);
    // The checked form hands a refusal back here instead of to Xlib's error handler, and the
    // caller owns the error it returns.
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_shm_attach_fd_checked(c, info->shmseg, sent, info->readOnly ? 1 : 0));
    if (!error)
        return true;
    std::free(error);
    return false;
}

ShmAttachment::ShmAttachment(Display *dpy, XShmSegmentInfo *info, int fd)
    : dpy_(dpy)
    , info_(info)
    , attached_(fd >= 0 ? attachMemoryFile(dpy, info, fd) : XShmAttach(dpy, info))
{
    // The server attaches when it reads the request: wait for it, so that
    // the segment can be marked for removal right away.
    XSync(dpy_, False);
}

ShmAttachment::~ShmAttachment()
{
    // Also the way out after keepForConnection(), which clears the flag so that nothing is
    // detached.
    if (!attached_)
        return;
    XShmDetach(dpy_, info_);
    // Once this returns the server has handled the detach, so the caller may let go of the memory.
    XSync(dpy_, False);
}

} // namespace platform::x11
