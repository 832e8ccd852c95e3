// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace platform {

// Whether the Wayland compositor named by WAYLAND_DISPLAY answers; the
// reason it cannot be used otherwise (an empty string when it can).
QByteArray waylandDisplayProblem();

// Whether the program runs on a Wayland compositor (Qt's wayland platform).
bool onWayland();

} // namespace platform
