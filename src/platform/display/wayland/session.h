// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a Wayland session offers the rest of the platform layer.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class ScreenSource;
} // namespace platform

namespace platform::wayland {

// Why the Wayland compositor named by WAYLAND_DISPLAY cannot be used, or an
// empty string when it answers.
QByteArray displayProblem();

// Whether the program runs on a Wayland compositor (Qt's wayland platform).
bool onWayland();

// Pictures of the screen from the compositor, in the best way it offers:
// wlroots screen copies, KWin's screenshot interface, `ownWindows` (a
// picture of the program's own windows, which cover the screen once shown;
// may be null), the desktop portal. Null unless the program's windows live
// on a Wayland compositor.
std::unique_ptr<ScreenSource> makeScreenSource(std::unique_ptr<ScreenSource> ownWindows);

// Where no way gives the first picture, the program cannot go on: it prints
// why on stderr (in English), hands `show` the same in the program's own
// language, and ends once `show` returns. The message box that `show` opens
// belongs to a room above.
void setNoPictureNotice(std::function<void(const QString &message)> show);

} // namespace platform::wayland
