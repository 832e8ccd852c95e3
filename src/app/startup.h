// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {

// Runs the start-up order: the canvas is created (and with it the palette
// and the selection window with their captures), then shown over the screen.
void startUp();

} // namespace app
