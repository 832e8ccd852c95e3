// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/process_end.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

void endBeforeToolkitTeardown(int code)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // Leaving by _Exit skips the leak check that would run at exit; what
    // the toolkit still holds is reachable from here, so only real leaks
    // are reported.
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

} // namespace platform
