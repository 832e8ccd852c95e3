// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

class QElapsedTimer;
class QObject;
class QTimer;
class QWidget;

namespace platform {

// From this call on, what `window` shows reaches the screen at most once per
// display frame. Drawing is not delayed, only the copy of the window's
// buffer to the screen: a pointer at 1 kHz would otherwise cost a repaint,
// a flush and a round trip to the display server for every move, sixteen
// times what a 60 Hz display can show. Whatever changed within a frame goes
// out together, as one region, at the frame's end; the first change after
// a pause goes out at once. Exposures by the window system are never held.
// Calling it again for the same window changes nothing.
void presentAtDisplayRate(QWidget *window);

// While `window` holds back a frame, or would hold back what changes now
// (the last frame went out less than a frame ago), queues `work` to run at
// that frame's end, just before what changed goes out, and returns true;
// `work` is dropped if `context` is gone by then. Returns false after a
// pause (or while the frame goes out): whatever the work draws would go out
// at once, so the caller does it now.
bool deferToFrameEnd(QWidget *window, QObject *context, std::function<void()> work);

// Whether a change now goes out at the end of the display frame of `window`
// rather than at once, for a pacer of its own: a frame is held already
// (`frameEnd` runs), or the last one went out (`lastPresented`) less than a
// frame ago, and `frameEnd` is then started for that frame's end.
bool holdsFrame(QTimer &frameEnd, const QElapsedTimer &lastPresented, const QWidget *window);

// The length of a display frame for `window`: from the refresh rate of its
// screen where the system reports one, else 60 Hz; never shorter than a
// 240 Hz frame.
std::chrono::microseconds frameInterval(const QWidget *window);

} // namespace platform
