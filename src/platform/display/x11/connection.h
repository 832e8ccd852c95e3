// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// The connection to the X server that the program's windows live on; null
// when they live elsewhere (a Wayland compositor, Qt's offscreen platform).
Display *x11Display();

// Whether a window manager runs on `dpy`: the one client that redirects the
// root window's map and configure requests to itself.
bool windowManagerRunning(Display *dpy);

} // namespace platform::x11
