// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace platform {

// Runs `work` on a thread of its own and returns its result once it has
// finished. Meanwhile this thread's event loop goes on: windows repaint and
// timers tick, while the program's windows take no input and cannot be
// closed, as under a modal message box. For work that may take long on a
// slow disk. The thread starts with this thread's file access (user ids,
// working folder, mounts).
bool runOffThread(const std::function<bool()> &work);

} // namespace platform
