// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>

#include <X11/Xlib.h>

namespace platform::x11 {

// Whether the server stays attached to a picture's shared memory after
// taking it: until `dpy` closes, or only while it fills it.
enum class ServerAttachment { WhileTaking, UntilClosed };

// Whether the picture is taken in one request, or in strips that let the
// server answer its other clients in between (a 4K screen holds the server
// for tens of milliseconds). Strips taken while the screen changes may show
// different moments: only a caller that watches for changes asks for them.
enum class GrabPace { AtOnce, InStrips };

// A picture of `area` of the root window `root` (of visual `visual`, depth
// `depth` and colormap `colormap`), in QImage::Format_RGB32, in the colours
// the screen shows whatever the visual; a null image when the server gives
// none, or its pixels cannot be read. Failing requests must be trapped by
// the caller.
QImage grabArea(Display *dpy, Window root, const QRect &area, Visual *visual, int depth,
                Colormap colormap,
                ServerAttachment attachment = ServerAttachment::WhileTaking,
                GrabPace pace = GrabPace::AtOnce);

} // namespace platform::x11
