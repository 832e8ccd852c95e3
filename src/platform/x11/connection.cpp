// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/session.h"

#include <QGuiApplication>

#include <iterator>

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/x11/connection.h"

namespace platform::x11 {

namespace {

// The visual classes by their protocol numbers, for the message.
constexpr const char *kVisualClasses[] = {"StaticGray", "GrayScale", "StaticColor",
                                          "PseudoColor", "TrueColor", "DirectColor"};
// The fewest bits per pixel of a screen the toolkit paints on.
constexpr int kFewestBits = 15;

// The toolkit paints its windows' pixels as colours themselves: on a
// screen whose pixels index a colormap (PseudoColor, DirectColor, the grey
// classes) it paints nothing, or black.
QByteArray colourProblem(Display *dpy)
{
    const Visual *visual = DefaultVisual(dpy, DefaultScreen(dpy));
    const int depth = DefaultDepth(dpy, DefaultScreen(dpy));
    if (visual->c_class == TrueColor && depth >= kFewestBits)
        return {};
    const int kind = visual->c_class;
    const QByteArray name = kind >= 0 && kind < int(std::size(kVisualClasses))
        ? QByteArray(kVisualClasses[kind])
        : QByteArray::number(kind);
    return "the X screen shows " + QByteArray::number(depth) + "-bit " + name
        + " colour; it needs a TrueColor screen of " + QByteArray::number(kFewestBits)
        + " bits or more";
}

} // namespace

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
    Display *dpy = XOpenDisplay(name.constData());
    if (!dpy)
        return "cannot connect to the X display \"" + name + "\"";
    const QByteArray colours = colourProblem(dpy);
    XCloseDisplay(dpy);
    return colours;
}

} // namespace platform::x11
