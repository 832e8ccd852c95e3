// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace platform {

// Calls `taken` each time `window`, shown by the program, leaves the screen
// without being hidden or minimised: another client unmapped its native
// window. A minimise (by a window manager, a task bar or the program) is not
// a taking: the window stays minimised until someone restores it. The toolkit still counts such
// a window as visible, so showing it again does nothing by itself. The
// watch lives as long as `owner`.
void onTakenOffScreen(QWidget *window, QObject *owner, std::function<void()> taken);

// Puts a window that was taken off the screen back: an unmapped one is
// mapped again. Does nothing to a window that is on the screen, minimised,
// or hidden by the program.
void putBackOnScreen(QWidget *window);

} // namespace platform
