// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace platform::host {

// The windows inside the host share its one window-system window, so the
// toolkit activates and deactivates them all at once whenever the host
// gains or loses the keyboard. Here each of them is activated on its own,
// as a window manager activates top-level windows: a press in a hosted
// window (or on its frame's strip) or a request for its focus activates it;
// when the active one is hidden, the one active before it that is still
// shown takes over. A hosted window hears WindowActivate and
// WindowDeactivate for itself alone: when it becomes the active one while
// the host has the keyboard, when another one takes over, and when the host
// gains or loses the keyboard while it is the active one.

// Takes `host` (the host's own widget) under this rule. Call once its
// window-system window exists; calling again is harmless.
void manageActivation(QWidget *host);

// Puts `window`, a window inside the host, under the rule.
void trackActivation(QWidget *window);

// Makes a hosted window the active one.
void activate(QWidget *window);

// The hosted window that is the active one; null when none is.
QWidget *activeHosted();

// Calls `moved(window)` in `context` whenever the active hosted window
// becomes another one.
void onActiveHostedChange(QObject *context, std::function<void(QWidget *)> moved);

} // namespace platform::host
