// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace platform {

// The desktop's device context, read as a picture of the screen.
//
// A window that is about to cover the screen can hold the picture taken just
// before it appeared: the next read returns that picture (once) instead of
// the screen, which by then shows the window itself.
QImage desktopPicture();
void holdDesktopPicture(const QImage &picture);

// The most recent picture grabScreen() returned, taken and forgotten.
QImage takeLastScreenGrab();
void noteScreenGrab(const QImage &picture);

} // namespace platform
