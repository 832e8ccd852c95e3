// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

namespace app {

// The window systems the program runs on, as Qt names them. A desktop may
// name one for every program in QT_QPA_PLATFORM ("wayland;xcb"); those of
// ours it names are kept in its order, options dropped ("wayland" only in
// a `waylandSession`, where a compositor answers). Anything else (Qt's test
// and framebuffer platforms, options, nothing at all) gives "wayland" in a
// Wayland session and "xcb" otherwise. The command line is never consulted.
QByteArray chooseWindowSystem(const QByteArray &requested, bool waylandSession = false);

// What Qt's X11 platform is to be told about XInput 2 (QT_XCB_NO_XI2) for
// the window systems `platforms` (as chooseWindowSystem gives them), when
// the user set the variable to `userValue` (nothing: not set). The answer is
// the value to set, or nothing to leave it unset (XInput 2 on).
//
// The program takes the mouse alone: no touch, no tablet, no smooth
// scrolling. XInput 2 delivers each pointer move as a generic event, which
// costs Qt's event reader thread two wake-ups and its main thread more work
// than a core motion event; at a 1 kHz mouse that is a large part of what a
// drag costs. So on X11 the core events are chosen unless the user chose:
// any value of their own is kept, except "0", which asks for XInput 2 (Qt
// itself reads every value, "0" included, as "off").
std::optional<QByteArray> xinput2Setting(const QByteArray &platforms,
                                         const std::optional<QByteArray> &userValue);

// Applies xinput2Setting to this process's environment, before Qt starts.
void choosePointerEvents(const QByteArray &platforms);

} // namespace app
