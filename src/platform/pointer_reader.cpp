// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pointer_reader.h"

#include "platform/x11/session.h"

namespace platform {

namespace {

PointerReader *made = nullptr;

} // namespace

PointerReader *pointerReader()
{
    // Owned by the application object, made once.
    static PointerReader *const chosen = made = x11::makePointerReader();
    return chosen;
}

void deliverWaitingPointerInput()
{
    if (made)
        made->deliverWaiting();
}

} // namespace platform
