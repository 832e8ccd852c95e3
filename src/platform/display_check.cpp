// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display_check.h"

#include "platform/x11/session.h"

namespace platform {

// Only a QT_QPA_PLATFORM value starting with xcb reaches the X11 check; unset yields empty.
QByteArray displayProblem()
{
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        return {};
    return x11::displayProblem();
}

} // namespace platform
