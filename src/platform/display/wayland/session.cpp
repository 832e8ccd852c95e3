// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/wayland/session.h"

#include "platform/display/wayland/wayland_sources.h"

#include <QGuiApplication>

#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>

namespace platform::wayland {

namespace {

// What libwayland said while the program tried its display, kept for the
// program's own message instead of going to stderr.
QByteArray libraryNote;

void keepNote(const char *format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (libraryNote.isEmpty())
        libraryNote = QByteArray(text).simplified();
}

// As libwayland's own default does, for the rest of the run.
void printNote(const char *format, va_list args)
{
    std::vfprintf(stderr, format, args);
}

} // namespace

QByteArray displayProblem()
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return "WAYLAND_DISPLAY is not set";
    libraryNote.clear();
    wl_log_set_handler_client(keepNote);
    wl_display *display = wl_display_connect(nullptr);
    wl_log_set_handler_client(printNote);
    if (!display) {
        QByteArray note = libraryNote;
        if (note.startsWith("error: "))
            note.remove(0, 7);
        if (note.endsWith('.'))
            note.chop(1);
        return "cannot connect to the Wayland display \"" + name + "\""
            + (note.isEmpty() ? QByteArray() : " (" + note + ")");
    }
    wl_display_disconnect(display);
    return {};
}

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::unique_ptr<ScreenSource> makeScreenSource(std::unique_ptr<ScreenSource> ownWindows)
{
    if (!onWayland())
        return nullptr;
    return std::make_unique<WaylandSources>(std::move(ownWindows));
}

} // namespace platform::wayland
