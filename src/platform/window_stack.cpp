// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_stack.h"

#include "platform/wayland/screen_host.h"
#include "platform/wayland/wayland_display.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::vector<QPointer<QWidget>> &topmost()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

Display *x11Display()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool windowManagerRunning()
{
    // A window manager is the one client that redirects the root window's
    // map and configure requests to itself.
    Display *dpy = x11Display();
    if (!dpy)
        return false;
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &attr))
        return false;
    return (attr.all_event_masks & SubstructureRedirectMask) != 0;
}

// A window manager stacks a focused borderless window that fills the screen
// (the canvas, the selection window) as full-screen, above every "always on
// top" window. A window that is transient for its whole program (transient
// for the root window, a group transient) stays above all of the program's
// windows, full-screen ones included, and is not minimised along with them.
// The toolkit clears the hint whenever it maps the window, so it is set again
// after every show.
void markGroupTransient(QWidget *w)
{
    Display *dpy = x11Display();
    const QWindow *handle = w->windowHandle();
    if (!dpy || !handle || !w->isVisible())
        return;
    // The widget's own id can be stale: the toolkit recreates the native
    // window when the stays-on-top hint changes.
    XSetTransientForHint(dpy, Window(handle->winId()), DefaultRootWindow(dpy));
    XFlush(dpy);
}

// Screen covers stay out of the task bar. The toolkit writes the window's
// state afresh when it maps it, so this runs once the window is mapped: a
// window manager is asked to add the state, and without one the property is
// written directly (nobody else keeps it then).
void markSkipTaskbar(QWidget *w)
{
    Display *dpy = x11Display();
    const QWindow *handle = w->windowHandle();
    if (!dpy || !handle || !w->isVisible())
        return;
    const Window window = Window(handle->winId());
    const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
    const Atom skip = XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False);
    if (windowManagerRunning()) {
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = state;
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1; // add
        e.xclient.data.l[1] = long(skip);
        e.xclient.data.l[3] = 1; // from a normal application
        XSendEvent(dpy, DefaultRootWindow(dpy), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XChangeProperty(dpy, window, state, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char *>(&skip), 1);
    }
    XFlush(dpy);
}

class AboveWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QPointer<QWidget> w = static_cast<QWidget *>(watched);
            // The show event comes just before the window is mapped. Without
            // a window manager a window is mapped where it was created in the
            // stack, possibly under a screen cover shown since.
            QTimer::singleShot(0, this, [w] {
                if (!w)
                    return;
                markGroupTransient(w);
                w->raise();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

void setStaysOnTop(QWidget *w)
{
    static AboveWatcher *watcher = new AboveWatcher(qApp);
    w->removeEventFilter(watcher);
    w->installEventFilter(watcher);
    if (w->windowFlags() & Qt::WindowStaysOnTopHint) {
        markGroupTransient(w);
        return;
    }
    const bool visible = w->isVisible();
    const bool placed = w->testAttribute(Qt::WA_WState_Created) && w->testAttribute(Qt::WA_Moved);
    const QRect client = w->geometry();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true); // rebuilds the window, hidden
    // The toolkit puts a rebuilt window back by its frame's position, which
    // is not known until the window manager has framed it: keep the client
    // area where it was placed instead.
    if (placed)
        w->setGeometry(client);
    if (visible)
        w->show();
}

std::vector<QPointer<QWidget>> &covers()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

// A screen cover shown over another one (the selection window over the
// canvas) is transient for it. A window manager then treats the two as one
// full-screen stack, and the group transients (the palette, the dialogs)
// stay above both: linked to two separate full-screen windows, they could
// end up under the one in front.
void stackOverCover(QWidget *cover, QWidget *below)
{
    Display *dpy = x11Display();
    if (!dpy || !cover->windowHandle() || !below->windowHandle())
        return;
    XSetTransientForHint(dpy, Window(cover->windowHandle()->winId()),
                         Window(below->windowHandle()->winId()));
    XFlush(dpy);
}

// Raises the topmost windows after a screen cover was shown or activated.
class CoverWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show: {
            // The show event comes just before the window is mapped.
            QPointer<QWidget> cover = static_cast<QWidget *>(watched);
            QPointer<QWidget> below;
            for (const auto &c : covers())
                if (c && c != cover && c->isVisible())
                    below = c;
            QTimer::singleShot(0, this, [cover, below] {
                if (cover)
                    markSkipTaskbar(cover);
                if (cover && below && cover->isVisible())
                    stackOverCover(cover, below);
                raiseTopmost();
            });
            break;
        }
        case QEvent::WindowActivate:
        case QEvent::MouseButtonPress:
            QTimer::singleShot(0, this, [] { raiseTopmost(); });
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void setTopmost(QWidget *window)
{
    if (!window)
        return;
    // A Wayland client cannot keep a window above others: the host does.
    if (onWayland()) {
        host::placeOrAttach(window);
        return;
    }
    setStaysOnTop(window);
    auto &list = topmost();
    std::erase_if(list, [window](const QPointer<QWidget> &p) { return !p || p == window; });
    list.emplace_back(window);
    if (window->isVisible())
        window->raise();
}

void keepAboveOthers(QWidget *window)
{
    if (!window)
        return;
    if (onWayland()) {
        host::placeOrAttach(window);
        return;
    }
    setStaysOnTop(window);
}

void coverScreen(QWidget *window)
{
    if (!window)
        return;
    if (onWayland()) {
        host::cover(window);
        return;
    }
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->geometry());
    static CoverWatcher *watcher = new CoverWatcher(qApp);
    window->removeEventFilter(watcher);
    window->installEventFilter(watcher);
    auto &list = covers();
    std::erase_if(list, [](const QPointer<QWidget> &p) { return !p; });
    if (std::find(list.begin(), list.end(), window) == list.end())
        list.emplace_back(window);
}

void raiseTopmost()
{
    if (onWayland()) {
        host::raiseFramed();
        return;
    }
    auto &list = topmost();
    std::erase_if(list, [](const QPointer<QWidget> &p) { return !p; });
    for (const auto &w : list)
        if (w->isVisible() && !w->isMinimized())
            w->raise();
}

} // namespace platform

namespace platform {

void focusNewWindow(QWidget *window)
{
    if (onWayland()) {
        // The compositor focuses new windows; inside the host, nobody does.
        if (host::hosts(window))
            host::focus(window);
        return;
    }
    if (window && !windowManagerRunning())
        window->activateWindow();
}

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    if (onWayland()) {
        window->show();
        host::raiseFramed(window);
        if (host::hosts(window))
            host::focus(window);
        else
            window->activateWindow();
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
    raiseTopmost();
}

} // namespace platform
