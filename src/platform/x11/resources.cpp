// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/resources.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform::x11 {

namespace {

// Creates System V segments, has the X server attach them or a memory file, and undoes both in
// destructors. An attachment keeps a pointer to the caller's XShmSegmentInfo and reads it again to
// detach, so that struct must outlive it. While an ErrorTrap lives, failed Xlib requests end in
// this handler, which drops them. The handler belongs to the whole process, so nested traps must
// end in reverse order.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// shmat reports failure with this value, not with null.
char *const shmFailed = reinterpret_cast<char *>(-1);

} // namespace

ErrorTrap::ErrorTrap(Display *dpy)
    : dpy_(dpy)
    , previous_(XSetErrorHandler(ignoreError))
{
}

ErrorTrap::~ErrorTrap()
{
    XSync(dpy_, False);
    XSetErrorHandler(previous_);
}

ShmSegment::ShmSegment(std::size_t bytes)
{
    id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id_ < 0)
        return;
    // On failure data_ stays null, so ok() is false, but id_ is kept and the destructor still
    // removes the segment.
    char *data = static_cast<char *>(shmat(id_, nullptr, 0));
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

void ShmSegment::markForRemoval()
{
    if (id_ >= 0 && !removed_)
        shmctl(id_, IPC_RMID, nullptr);
    removed_ = true;
}

ShmAttachment::ShmAttachment(Display *dpy, XShmSegmentInfo *info)
    : dpy_(dpy)
    , info_(info)
    , attached_(XShmAttach(dpy, info))
{
    // The server attaches when it reads the request: wait for it, so that
    // the segment can be marked for removal right away.
    XSync(dpy_, False);
}

ShmAttachment::~ShmAttachment()
{
    // Also taken after keepForConnection(), which clears the flag to leave the server attached.
    if (!attached_)
        return;
    XShmDetach(dpy_, info_);
    XSync(dpy_, False);
}

} // namespace platform::x11
