// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Starts looking up, on a thread of its own, the fonts that the windows'
// captions are drawn in, while this thread goes on building the windows
// (and waits, meanwhile, for the desktop's accessibility bus and for the
// screen's picture). What the lookup learns (Fontconfig's configuration,
// the system's list of fonts, each family's substitutes for each script)
// the toolkit keeps for every thread, so the first caption laid out here
// finds it ready. Call once, after the application object is made and the
// font substitutes are installed.
void startFontPreload();

// Waits for that lookup to end. Call before the application object goes.
void finishFontPreload();

} // namespace platform
