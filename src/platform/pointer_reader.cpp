// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pointer_reader.h"

#include "platform/x11/session.h"

namespace platform {

PointerReader *pointerReader()
{
    // Owned by the application object, made once.
    static PointerReader *const chosen = x11::makePointerReader();
    return chosen;
}

} // namespace platform
