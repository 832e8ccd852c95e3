// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <functional>

namespace platform {

// A picture of the whole home screen (homeScreen()) as it is now, in its
// device pixels, with its device pixel ratio set; a null image when the
// system gives none.
QImage grabScreen();

// Tests and the fault injector replace where pictures of the screen come from.
void setScreenGrabber(std::function<QImage()> grabber);

} // namespace platform
