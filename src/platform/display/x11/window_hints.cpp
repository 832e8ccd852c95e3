// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/window_hints.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/display/x11/connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform::x11 {

namespace {

// The Motif window-manager hints: which fields count, what the frame may
// do and what it shows.
constexpr unsigned long kHintFunctions = 1UL << 0;
constexpr unsigned long kHintDecorations = 1UL << 1;
constexpr unsigned long kFuncResize = 1UL << 1;
constexpr unsigned long kFuncMove = 1UL << 2;
constexpr unsigned long kFuncMinimize = 1UL << 3;
constexpr unsigned long kFuncMaximize = 1UL << 4;
constexpr unsigned long kFuncClose = 1UL << 5;
constexpr unsigned long kDecorBorder = 1UL << 1;
constexpr unsigned long kDecorResize = 1UL << 2; // resize handles
constexpr unsigned long kDecorTitle = 1UL << 3;
constexpr unsigned long kDecorMenu = 1UL << 4;
constexpr unsigned long kDecorMinimize = 1UL << 5;
constexpr unsigned long kDecorMaximize = 1UL << 6;

struct MotifHints
{
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};

MotifHints hintsFor(WindowFrame frame)
{
    switch (frame) {
    case WindowFrame::Unmovable:
        return {kHintFunctions | kHintDecorations,
                kFuncResize | kFuncMinimize | kFuncMaximize | kFuncClose,
                kDecorBorder | kDecorResize | kDecorTitle | kDecorMenu | kDecorMinimize
                    | kDecorMaximize,
                0, 0};
    case WindowFrame::BorderOnly:
        // The border alone: window managers read resize handles as part of
        // a full frame, title bar included. Resizing is a function.
        return {kHintFunctions | kHintDecorations, kFuncResize, kDecorBorder, 0, 0};
    }
    return {};
}

Window windowOf(const QWidget *w)
{
    const QWindow *handle = w ? w->windowHandle() : nullptr;
    return handle ? Window(handle->winId()) : Window(0);
}

} // namespace

bool setFrameHints(QWidget *window, WindowFrame frame)
{
    Display *dpy = x11Display();
    const Window id = windowOf(window);
    if (!dpy || !id)
        return false;
    const Atom atom = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    const MotifHints hints = hintsFor(frame);
    // Format 32 properties travel as longs on the client side.
    const long data[5] = {long(hints.flags), long(hints.functions), long(hints.decorations),
                          hints.inputMode, long(hints.status)};
    XChangeProperty(dpy, id, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(data), 5);
    XFlush(dpy);
    return true;
}

bool setTransientFor(QWidget *window, QWidget *owner)
{
    Display *dpy = x11Display();
    const Window id = windowOf(window);
    const Window under = windowOf(owner);
    if (!dpy || !id || !under)
        return false;
    XSetTransientForHint(dpy, id, under);
    XFlush(dpy);
    return true;
}

bool stackAbove(QWidget *window, const std::vector<QWidget *> &ours)
{
    Display *dpy = x11Display();
    const Window id = windowOf(window);
    if (!dpy || !id)
        return false;
    std::vector<Window> own;
    for (const QWidget *w : ours)
        if (w && w != window && w->isVisible())
            if (const Window o = windowOf(w))
                own.push_back(o);
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
        return false;
    // Children come bottom to top: the last of ours is the highest.
    Window highest = 0;
    for (unsigned int i = 0; i < count; ++i)
        if (std::find(own.begin(), own.end(), children[i]) != own.end())
            highest = children[i];
    if (children)
        XFree(children);
    if (!highest)
        return false;
    XWindowChanges change = {};
    change.sibling = highest;
    change.stack_mode = Above;
    XConfigureWindow(dpy, id, CWSibling | CWStackMode, &change);
    XFlush(dpy);
    return true;
}

} // namespace platform::x11
