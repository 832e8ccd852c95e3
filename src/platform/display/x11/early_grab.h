// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>

namespace platform::x11 {

// The picture taken early if it shows `area` of the screen as it is now:
// nothing was drawn there since before it was taken. A null image otherwise,
// and on every call after the first. Waits for the picture if need be.
QImage takeEarlyGrab(const QRect &area);

} // namespace platform::x11
