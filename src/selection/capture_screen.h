// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/surface/surface.h"

#include <initializer_list>

// Puts a fresh capture of the whole screen on the clipboard and into each
// target's picture, read from the clipboard afresh for each. A failed
// capture leaves the targets as they were (those not reached yet, when the
// clipboard loses the picture on the way). True when every target got the
// fresh capture.
bool CaptureScreen(std::initializer_list<platform::Surface *> targets);
