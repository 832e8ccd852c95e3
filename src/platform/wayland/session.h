// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a Wayland session offers the rest of the platform layer.

#include <memory>

namespace platform {
class ScreenSource;
} // namespace platform

namespace platform::wayland {

// Pictures of the screen from the compositor, in the best way it offers:
// wlroots screen copies, KWin's screenshot interface, the desktop portal.
// Null unless the program's windows live on a Wayland compositor.
std::unique_ptr<ScreenSource> makeScreenSource();

} // namespace platform::wayland
