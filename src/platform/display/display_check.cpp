// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/display_check.h"

#include "platform/display/wayland/session.h"
#include "platform/display/x11/session.h"

namespace platform {

// Tells from environment variables and the x11 and wayland checks whether a display can be used.
// The problem report looks further only when QT_QPA_PLATFORM starts with xcb, so an unset variable
// gives an empty result.
QByteArray displayProblem()
{
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        return {}; // a compositor that answered, or Qt's own platforms
    const QByteArray x11 = x11::displayProblem();
    if (x11.isEmpty())
        return x11;
    if (!qgetenv("WAYLAND_DISPLAY").isEmpty())
        return x11 + ", and " + wayland::displayProblem();
    if (qgetenv("DISPLAY").isEmpty())
        return "no display: neither WAYLAND_DISPLAY nor DISPLAY is set "
               "(start it in a desktop session)";
    return x11;
}

void reportDisplayLossOnce()
{
    x11::reportDisplayLossOnce();
}

bool waylandSession()
{
    // An unset or empty WAYLAND_DISPLAY settles the answer without calling the wayland check.
    return !qgetenv("WAYLAND_DISPLAY").isEmpty() && wayland::displayProblem().isEmpty();
}

} // namespace platform
