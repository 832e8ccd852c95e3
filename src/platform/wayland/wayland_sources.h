// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

class QScreen;

namespace platform {

class ScreenSource;

// A picture of `screen` from the first of the compositor's ways of giving
// one that works (wlroots screen copies, KWin's screenshot interface, the
// desktop portal), in that order; the one that answered is kept for the
// next picture, and a failing one gives way to the next. Null when none
// gives a picture.
QImage grabWaylandScreen(QScreen *screen);

// The source that gave the last picture, or null before the first one.
ScreenSource *currentWaylandSource();

} // namespace platform
