// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>

class QWidget;

namespace platform {

// The desktop's device context, read as a picture of the screen.
//
// A window that is about to cover the screen can hold the picture taken just
// before it appeared: the next read returns that picture (once) instead of
// the screen, which by then shows the window itself.
QImage desktopPicture();
void holdDesktopPicture(const QImage &picture);

// ClientToScreen: where the window's client origin lies in desktopPicture(),
// in its device pixels.
QPoint clientToDesktop(const QWidget *window);

// The most recent picture grabScreen() returned, taken and forgotten.
QImage takeLastScreenGrab();
void noteScreenGrab(const QImage &picture);

} // namespace platform
