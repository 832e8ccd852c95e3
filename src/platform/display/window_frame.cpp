// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/window_frame.h"

#include "platform/backend/event_watch.h"
#include "platform/backend/window_arrangement.h"
#include "platform/display/backends.h"

#include <QWidget>

namespace platform {

void requestWindowFrame(QWidget *window, WindowFrame frame)
{
    if (!window)
        return;
    // The show event comes after the native window exists and before it is
    // mapped, which is when a window manager reads the request. The toolkit
    // writes its own request when it creates the native window or its flags
    // change, so this one is written again at every show.
    onEvents(
        window, {QEvent::Show}, window,
        [window, frame](QEvent *) { windowArrangement().requestFrame(window, frame); },
        "platform.frame");
    if (window->isVisible())
        windowArrangement().requestFrame(window, frame);
}

} // namespace platform
