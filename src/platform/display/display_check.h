// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace platform {

// Why the display the program is about to open cannot be used, or an empty
// string when it can (or when the window system chosen in QT_QPA_PLATFORM
// is not one this checks).
// Asked before the application object exists: Qt aborts when it cannot
// reach a display; this says so plainly instead.
QByteArray displayProblem();

// Once the application object exists: the display going away later ends
// the program with one line that says so.
void reportDisplayLossOnce();

// Whether a Wayland compositor (WAYLAND_DISPLAY) answers.
bool waylandSession();

} // namespace platform
