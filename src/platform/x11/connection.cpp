// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/session.h"

#include <QGuiApplication>

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/x11/connection.h"

namespace platform::x11 {

Display *x11Display()
{
    // Null before the application object exists or when Qt runs on another platform; the
    // connection stays Qt's to close.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool windowManagerRunning(Display *dpy)
{
    if (!dpy)
        return false;
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &attr))
        return false;
    // A window manager selects this mask on the root window, which X allows one client at a time;
    // all_event_masks combines every client's selections.
    return (attr.all_event_masks & SubstructureRedirectMask) != 0;
}

QByteArray displayProblem()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return "no X display: DISPLAY is not set (run it in an X11 session)";
    // A trial connection, needing no application object; an empty result means it opened.
    Display *dpy = XOpenDisplay(name.constData());
    if (!dpy)
        return "cannot connect to the X display \"" + name + "\"";
    XCloseDisplay(dpy);
    return {};
}

} // namespace platform::x11
