// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace platform {

// Calls `taken` each time `window`, shown by the program, leaves the screen
// without being hidden by it: another client unmapped its native window, or
// a window manager or task bar minimised it. The toolkit still counts such
// a window as visible, so showing it again does nothing by itself. The
// watch lives as long as `owner`.
void onTakenOffScreen(QWidget *window, QObject *owner, std::function<void()> taken);

// Puts a window that was taken off the screen back: a minimised one is
// restored, an unmapped one mapped again. Does nothing to a window that is
// on the screen or hidden by the program.
void putBackOnScreen(QWidget *window);

} // namespace platform
