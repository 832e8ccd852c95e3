// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend/window_arrangement.h"

#include <QWidget>
#include <QWindow>

#include "platform/display/x11/session.h"
#include "platform/display/x11/window_hints.h"

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/display/x11/connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform::x11 {

namespace {

// The window's current id: the widget's own can be stale, as the toolkit
// recreates the native window when the stays-on-top hint changes.
Window windowOf(const QWidget *w)
{
    const QWindow *handle = w ? w->windowHandle() : nullptr;
    return handle ? Window(handle->winId()) : Window(0);
}

class X11WindowArrangement : public WindowArrangement
{
public:
    explicit X11WindowArrangement(Display *dpy) : dpy_(dpy) {}

    QString name() const override { return QStringLiteral("x11"); }

    bool managed() override { return windowManagerRunning(dpy_); }

    // A window manager stacks a focused borderless window that fills the
    // screen (the canvas, the selection window) as full-screen, above every
    // "always on top" window. A window that is transient for its whole
    // program (transient for the root window, a group transient) stays above
    // all of the program's windows, full-screen ones included, and is not
    // minimised along with them. The toolkit clears the hint whenever it maps
    // the window, so it is set again after every show.
    void keepAboveProgram(QWidget *window) override
    {
        const Window id = windowOf(window);
        if (!id || !window->isVisible())
            return;
        XSetTransientForHint(dpy_, id, DefaultRootWindow(dpy_));
        XFlush(dpy_);
    }

    // The toolkit writes the window's state afresh when it maps it, so this
    // runs once the window is mapped: a window manager is asked to add the
    // state, and without one the property is written directly (nobody else
    // keeps it then).
    void skipTaskbar(QWidget *cover) override
    {
        const Window id = windowOf(cover);
        if (!id || !cover->isVisible())
            return;
        const Atom state = XInternAtom(dpy_, "_NET_WM_STATE", False);
        const Atom skip = XInternAtom(dpy_, "_NET_WM_STATE_SKIP_TASKBAR", False);
        if (managed()) {
            XEvent e = {};
            e.xclient.type = ClientMessage;
            e.xclient.window = id;
            e.xclient.message_type = state;
            e.xclient.format = 32;
            e.xclient.data.l[0] = addState;
            e.xclient.data.l[1] = long(skip);
            e.xclient.data.l[3] = fromApplication;
            XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XChangeProperty(dpy_, id, state, XA_ATOM, 32, PropModeAppend,
                            reinterpret_cast<const unsigned char *>(&skip), 1);
        }
        XFlush(dpy_);
    }

    // Transient for the cover below, a window manager treats the two as one
    // full-screen stack, and the group transients (the palette, the dialogs)
    // stay above both: linked to two separate full-screen windows, they
    // could end up under the one in front.
    void stackOver(QWidget *cover, QWidget *below) override
    {
        const Window id = windowOf(cover);
        const Window under = windowOf(below);
        if (!id || !under)
            return;
        XSetTransientForHint(dpy_, id, under);
        XFlush(dpy_);
    }

    void placeExactly(QWidget *window, const QRect &device) override
    {
        const Window id = windowOf(window);
        if (!id || device.isEmpty())
            return;
        XMoveResizeWindow(dpy_, id, device.x(), device.y(), unsigned(device.width()),
                          unsigned(device.height()));
        XFlush(dpy_);
    }

    bool keepAbove(QWidget *window, QWidget *owner) override
    {
        return setTransientFor(window, owner);
    }

    bool stackAboveOurs(QWidget *window, const std::vector<QWidget *> &ours) override
    {
        return stackAbove(window, ours);
    }

    void requestFrame(QWidget *window, WindowFrame frame) override
    {
        setFrameHints(window, frame);
    }

    // Without a window manager the program does what one would: it unmaps
    // the window and marks it iconic. The toolkit reads a window's
    // minimised state from WM_STATE, which only a window manager writes
    // otherwise.
    void iconify(QWidget *window) override
    {
        const Window id = windowOf(window);
        if (!id || managed())
            return;
        setWmState(id, IconicState);
        XUnmapWindow(dpy_, id);
        XFlush(dpy_);
    }

    // Normal again before the toolkit maps the window, so that it never
    // reads the old iconic state back once the window is restored.
    void deiconify(QWidget *window) override
    {
        const Window id = windowOf(window);
        if (!id || managed())
            return;
        setWmState(id, NormalState);
        XFlush(dpy_);
    }

private:
    // WM_STATE holds the state and the icon window (none).
    void setWmState(Window id, long state)
    {
        const Atom atom = XInternAtom(dpy_, "WM_STATE", False);
        const long data[2] = {state, long(None)};
        XChangeProperty(dpy_, id, atom, atom, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(data), 2);
    }

    // _NET_WM_STATE's action and source fields.
    static constexpr long addState = 1;
    static constexpr long fromApplication = 1;

    Display *dpy_;
};

} // namespace

std::unique_ptr<WindowArrangement> makeWindowArrangement()
{
    Display *dpy = x11Display();
    if (!dpy)
        return nullptr;
    return std::make_unique<X11WindowArrangement>(dpy);
}

} // namespace platform::x11
