// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/window_arrangement.h"

class QWidget;

namespace platform {

// Asks for `frame` from now on, every time the window is shown.
void requestWindowFrame(QWidget *window, WindowFrame frame);

} // namespace platform
