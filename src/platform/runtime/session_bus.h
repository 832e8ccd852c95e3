// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Keeps the program to the session bus its desktop announced.
// With no bus announced (neither DBUS_SESSION_BUS_ADDRESS nor the user's
// bus in XDG_RUNTIME_DIR), D-Bus libraries start one of their own for the
// display ("autolaunch"): a daemon that outlives the program and files in
// the home folder. This makes every such library see that there is no bus
// instead. Called before anything can open a D-Bus connection.
void useOnlyAnnouncedSessionBus();

} // namespace platform
