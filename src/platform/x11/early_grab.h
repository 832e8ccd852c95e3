// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>

namespace platform::x11 {

// The program starts by freezing the screen, and the X server takes tens of
// milliseconds to copy a 4K screen; the program meanwhile spends as long
// loading its windows and fonts. This starts that copy at once, on a thread
// and a connection of its own. Call it before any window of the program is
// shown (the toolkit's own start-up asks the server many questions, each of
// which would wait behind the copy: after it is better). Does nothing
// without a display.
void startEarlyGrab();

// The picture taken early if it shows `area` of the screen as it is now:
// nothing was drawn there since before it was taken. A null image otherwise,
// and on every call after the first. Waits for the picture if need be.
QImage takeEarlyGrab(const QRect &area);

} // namespace platform::x11
