// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/display/x11/resources.h"

#include <cstddef>

namespace platform::x11 {

// Pictures whose pixels live in System V shared memory (screen captures
// taken through the X server's shared-memory requests). The X server can
// read such a picture in place, without its pixels coming over the
// connection: a window showing it needs no copy of its own.

// `pixels` starts a picture in the System V segment `shmid`, or in the
// memory file `fd` (which stays open until then), `bytes` long, from now
// until forgetSharedPicture(pixels). Any thread.
void noteSharedPicture(const void *pixels, std::size_t bytes, int shmid, int fd = -1);
// The picture is going away: the server lets go of its segment first.
void forgetSharedPicture(const void *pixels);

// The segment of the picture starting at `pixels`, attached to the server
// of `dpy` (on first use); null for pixels not in a segment, or where the
// server cannot attach it (it runs on another machine).
XShmSegmentInfo *attachedSegment(Display *dpy, const void *pixels);

// The server keeps `segment`, the picture's segment attached by `holder`,
// until `holder` closes (or the picture goes).
void noteServerAttachment(const void *pixels, Display *holder, ShmSeg segment);
// From now on `dpy` reaches the picture through its holder's attachment,
// where the server lets it: the server reads it through the mapping it
// filled, instead of mapping the segment anew and taking a page fault for
// every page of its first read (5 ms at 4K). False where it cannot.
bool borrowServerAttachment(Display *dpy, const void *pixels, int depth);
// `holder` closes, and its attachments with it.
void forgetServerAttachments(Display *holder);

} // namespace platform::x11
