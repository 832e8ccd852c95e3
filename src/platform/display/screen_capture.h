// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>

#include <functional>

class QWidget;

namespace platform {

// A picture of the whole home screen (homeScreen()) as it is now, in its
// device pixels, with its device pixel ratio set; a null image when the
// system gives none.
QImage grabScreen();

// The screen as the program's own windows show it at this moment, where
// they cover the home screen and the program composes that picture itself
// (the Wayland host): to their last change, whatever the compositor has yet
// to draw, and without the pointer the compositor draws over it. Elsewhere
// the same as grabScreen().
QImage grabScreenAsShown();

// Starts taking the first picture of the screen while the program loads its
// windows, on window systems where that is possible. Call it once the
// toolkit runs, before any window of the program is shown.
void startEarlyScreenGrab();

// The picture the last grabScreen() returned, handed over once (null when
// none was taken since). The canvas freezes the one taken while the program
// started, before any of its windows was on the screen: by the time the
// canvas reads the desktop, the screen may show the canvas itself.
QImage takeLastScreenGrab();

// ClientToScreen: where the window's client origin lies in grabScreen()'s
// picture, in its device pixels.
QPoint clientToDesktop(const QWidget *window);

// Tests and the fault injector replace where pictures of the screen come from.
void setScreenGrabber(std::function<QImage()> grabber);

} // namespace platform
