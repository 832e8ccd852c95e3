// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_frame.h"

#include "platform/event_watch.h"
#include "platform/wayland/screen_host.h"
#include "platform/wayland/wayland_display.h"
#include "platform/window_arrangement.h"

#include <QWidget>

namespace platform {

void requestWindowFrame(QWidget *window, WindowFrame frame)
{
    if (!window)
        return;
    // Inside the host there is no window manager: the host frames the
    // window itself.
    if (onWayland()) {
        host::requestFrame(window, frame);
        return;
    }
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
