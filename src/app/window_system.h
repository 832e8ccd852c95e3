// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace app {

// The window systems the program runs on, as Qt names them. A desktop may
// name one for every program in QT_QPA_PLATFORM ("wayland;xcb"); those of
// ours it names are kept in its order, options dropped ("wayland" only in
// a `waylandSession`, where a compositor answers). Anything else (Qt's test
// and framebuffer platforms, options, nothing at all) gives "wayland" in a
// Wayland session and "xcb" otherwise. The command line is never consulted.
QByteArray chooseWindowSystem(const QByteArray &requested, bool waylandSession = false);

} // namespace app
