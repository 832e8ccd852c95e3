// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/wayland_display.h"

#include <QGuiApplication>

#include <wayland-client.h>

namespace platform {

QByteArray waylandDisplayProblem()
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return "WAYLAND_DISPLAY is not set";
    // The probe connects and disconnects at once, without a round trip: it shows that something
    // accepts the connection, not which interfaces it offers.
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return "cannot connect to the Wayland display \"" + name + "\"";
    wl_display_disconnect(display);
    return {};
}

bool onWayland()
{
    // A prefix test, so variants such as "wayland-egl" count too.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
