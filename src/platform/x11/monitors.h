// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

namespace platform::x11 {

// The RandR monitors of the X screen the program runs on.

// The device-pixel area of the monitor named `name` (the name Qt gives the
// screen). With `whole` set, a screen that matches no monitor is the whole
// X screen (one screen without RandR monitors). Empty when unknown.
QRect monitorGeometry(const QString &name, bool whole);

// Whether one of the monitors is marked primary.
bool primaryMonitorChosen();

} // namespace platform::x11
