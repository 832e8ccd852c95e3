// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen_source.h"

namespace platform {

// The source of pictures of the screen on this desktop, chosen the first
// time it is asked for.
ScreenSource &screenSource();

} // namespace platform
