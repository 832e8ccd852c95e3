// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/early_grab.h"
#include "platform/display/x11/session.h"

#include <system_error>
#include <thread>

// Xlib after Qt: its macros clash with Qt's names (unchanged_screen.h
// brings Qt's headers it needs before its own Xlib ones).
#include "platform/display/x11/unchanged_screen.h"
#include "platform/display/x11/area_grab.h"
#include "platform/display/x11/connection.h"
#include "platform/display/x11/resources.h"
#include "platform/display/x11/shared_pictures.h"

namespace platform::x11 {

namespace {

int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// The picture, the thread that takes it, and the connection it came over,
// which keeps watching the screen until the picture is claimed.
class EarlyGrab
{
public:
    void start()
    {
        // The connection is opened on the thread too: its round trips need
        // not hold up the toolkit's start-up. (The toolkit made Xlib safe
        // for threads when it started.)
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            // No thread to be had: the first capture takes its picture itself.
        }
    }

    QImage take(const QRect &area)
    {
        if (!thread_.joinable())
            return {};
        thread_.join();
        QImage out;
        if (!picture_.isNull() && area == QRect(QPoint(0, 0), picture_.size()) && unchanged())
            out = picture_;
        // The program's own connection shows the picture next (the canvas
        // covers the screen with it). Through this connection's attachment
        // the server reads the very mapping it has just filled, and this
        // connection stays open for it. Where the server does not let the
        // other connection use it, that one attaches now: attached while
        // this connection still is, the server shares a System V mapping,
        // though a memory file is mapped afresh by every attachment.
        if (!out.isNull() && borrowServerAttachment(x11Display(), out.constBits(), depth_)) {
            stopWatching();
            held_ = true;
            return out;
        }
        if (!out.isNull())
            attachedSegment(x11Display(), out.constBits());
        finish();
        return out;
    }

    ~EarlyGrab()
    {
        if (thread_.joinable())
            thread_.join();
        if (held_) {
            // The program is ending: the connection goes with it. Closed
            // here, it would wait for a server that may be gone already.
            forgetServerAttachments(dpy_);
            return;
        }
        finish();
    }

private:
    void run()
    {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_)
            return;
        // Watching starts before the copy: whatever is drawn from now on
        // may or may not be in the picture, and then it is not used.
        if (serverCanWatch(dpy_)) {
            damage_ = DamageHandle(
                dpy_, XDamageCreate(dpy_, DefaultRootWindow(dpy_), XDamageReportNonEmpty));
            region_ = RegionHandle(dpy_, XFixesCreateRegion(dpy_, nullptr, 0));
        }
        if (!damage_.get())
            return;
        // A new record starts with the whole screen in it.
        XDamageSubtract(dpy_, damage_.get(), None, None);
        XSync(dpy_, False);
        const Window root = DefaultRootWindow(dpy_);
        XWindowAttributes attr;
        if (!XGetWindowAttributes(dpy_, root, &attr))
            return;
        depth_ = attr.depth;
        // The toolkit starts up meanwhile, and waits for the server's
        // answers: taken in strips, the picture holds it up for one strip at
        // a time. Whatever changes on the screen meanwhile, the watch sees.
        picture_ = grabArea(dpy_, root, QRect(0, 0, attr.width, attr.height), attr.visual,
                            attr.depth, attr.colormap, ServerAttachment::UntilClosed,
                            GrabPace::InStrips);
        XSync(dpy_, False);
    }

    bool unchanged()
    {
        XDamageSubtract(dpy_, damage_.get(), None, region_.get());
        int count = 0;
        XRectangle bounds;
        if (XRectangle *rects = XFixesFetchRegionAndBounds(dpy_, region_.get(), &count, &bounds))
            XFree(rects);
        XSync(dpy_, False);
        return count == 0;
    }

    void stopWatching()
    {
        picture_ = QImage();
        if (!dpy_)
            return;
        damage_.reset();
        region_.reset();
        XFlush(dpy_);
    }

    void finish()
    {
        stopWatching();
        if (!dpy_)
            return;
        forgetServerAttachments(dpy_);
        XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }

    Display *dpy_ = nullptr;
    int depth_ = 0;
    bool held_ = false; // the connection stays open for its attachment
    std::thread thread_;
    DamageHandle damage_;
    RegionHandle region_;
    QImage picture_;
};

EarlyGrab &early()
{
    static EarlyGrab grab;
    return grab;
}

} // namespace

void startEarlyGrab()
{
    // A server that refuses one of the thread's requests (shared memory it
    // cannot reach) must not end the program through Xlib's default
    // handler; the handler is the process's, and the thread cannot trap
    // errors for itself. The toolkit's own handler ignores errors too.
    XSetErrorHandler(ignoreError);
    early().start();
}

QImage takeEarlyGrab(const QRect &area)
{
    return early().take(area);
}

} // namespace platform::x11
