// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform::host {

// Asks the compositor once more to show `window`, full-screen, in front:
// for when the compositor reports that none of the window is on the screen
// while it is full-screen and shown. The window leaves the full screen and,
// once the compositor has answered, takes it again. At most once each time
// the window is shown, so that a compositor that keeps something else over
// it (another workspace shown) is not asked for ever.
void comeToFront(QWidget *window);

} // namespace platform::host
