// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Call once the event loop has returned and the program's own work is done.
// On Wayland this ends the process with `code` at once, without taking the
// toolkit down: Qt 6.4 stops its two Wayland reader threads one after the
// other, and when the first stops with a read still prepared on its behalf
// the second waits for it for ever, so the program would stay alive after
// its windows are gone. The compositor frees all a client leaves behind,
// and a Wayland client's clipboard ends with it either way. Elsewhere it
// returns: on X11 the toolkit's teardown hands the clipboard over to the
// desktop's clipboard keeper.
void endBeforeToolkitTeardown(int code);

} // namespace platform
