// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/display/window_stacking.h"

#include <memory>

namespace platform::host {

// Where the program runs on a Wayland compositor: a client cannot keep a
// window above others there, so the program's windows live inside a host
// window of its own (screen_host.h), which stacks them. Making it also
// offers the host's picture of the screen to the screen sources (a picture
// of the host is a picture of the screen once it is shown). Null elsewhere.
std::unique_ptr<WindowStacking> makeStacking();

} // namespace platform::host
