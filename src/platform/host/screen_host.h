// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/window_arrangement.h"

#include <QImage>

class QDialog;
class QScreen;
class QWidget;

namespace platform::host {

// A Wayland client can neither place its windows nor keep one above
// another, so on Wayland one full-screen window of ours, the host, holds
// everything the program shows at screen positions: the screen covers (the
// canvas, the selection window) fill it, and windows placed at a screen
// position (the palette, the save dialog, the preview) lie inside it at that
// position, in a frame with a title strip of our own drawing. Dialogs the
// window system places (the text dialog, message boxes, choosers) stay
// ordinary windows, transient for the host.

// Puts a screen cover into the host, filling it. The host is shown while
// any cover is shown; a cover shown later lies above the earlier ones, and
// the framed windows lie above every cover.
void cover(QWidget *window);

// Puts a window placed at a screen position into the host at that
// position; a window nobody placed (it has no position of its own) stays an
// ordinary window, transient for the host. Returns whether it was hosted.
bool placeOrAttach(QWidget *window);

// `window` asks for `frame` (see WindowFrame): its frame in the host gives
// it that from now on, or from when it is hosted.
void requestFrame(QWidget *window, WindowFrame frame);

// Whether `widget` is the host itself.
bool isHost(const QWidget *widget);

// Whether the window lies inside the host.
bool hosts(const QWidget *window);

// Raises the framed windows above the covers, in the order they were
// hosted, and `window`'s frame above them all when it is given.
void raiseFramed(QWidget *window = nullptr);

// A picture of what the host shows on `screen`, in device pixels, when it
// covers that screen; a null image otherwise (before it is shown).
QImage picture(QScreen *screen);

// Makes a hosted window the active one inside the host (see
// host_activation.h) and gives it the keyboard focus (its own focus widget).
void focus(QWidget *window);

// Shows `dialog`, a window the window system places, and waits until it is
// closed, as QDialog::exec() does; returns its result. It is modal for the
// host: the host takes no pointer input meanwhile, and what is typed into
// the host goes to the dialog. (Qt's own modality would drop the host's keys
// as well, and a compositor may leave the keyboard with the full-screen host
// for as long as the dialog is up: the dialog would never hear a key.)
int execModal(QDialog *dialog);

} // namespace platform::host
