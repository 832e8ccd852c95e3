// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/screen_source.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// The source of pictures of the screen on this desktop, chosen the first
// time it is asked for.
ScreenSource &screenSource();

// Where the program shows its windows inside a host window of its own
// (Wayland), a picture of that host stands for the screen once it is shown.
// The host lives above this room: it offers the picture here at start-up,
// before the first picture is asked for.
void offerOwnWindowsPicture(std::unique_ptr<ScreenSource> source);
// The source offered so, or null.
ScreenSource *ownWindowsSource();

// Where no source gives the first picture (a Wayland desktop that refuses
// or offers none), the program ends: it prints why on stderr and hands
// `show`, from a room above, the reason in the program's own language.
void setNoPictureNotice(std::function<void(const QString &message)> show);

} // namespace platform
