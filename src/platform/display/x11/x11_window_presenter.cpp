// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend/window_presenter.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QHash>
#include <QWidget>

#include <xcb/xcb.h>

#include "platform/display/x11/session.h"
#include "platform/pixels/shown_pixels.h"

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/display/x11/connection.h"
#include "platform/display/x11/resources.h"
#include "platform/display/x11/shared_pictures.h"
#include "platform/display/x11/visual_colours.h"

namespace platform::x11 {

namespace {

// Puts pictures into windows with the X server's image requests: from the
// picture's shared memory where it has some (the server copies straight
// from it), else over the connection. What a window already shows of the
// picture is not sent again: the toolkit's events say what the server lost.
class X11WindowPresenter : public WindowPresenter, public QAbstractNativeEventFilter
{
public:
    explicit X11WindowPresenter(Display *dpy)
        : dpy_(dpy)
    {
        // Taken out again by the filter's own destructor.
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installNativeEventFilter(this);
    }

    ~X11WindowPresenter() override
    {
        // The connection may be gone already at the program's end, and its
        // graphics contexts with it.
        if (x11Display() == dpy_) {
            for (const Target &t : std::as_const(targets_))
                XFreeGC(dpy_, t.gc);
        }
    }

    void present(QWidget *window, const QImage &picture, const QRegion &area,
                 QPoint origin) override
    {
        Target *t = target(window);
        if (!t || picture.format() != QImage::Format_RGB32 || area.isEmpty())
            return;
        const QRegion placed = area.intersected(picture.rect().translated(origin));
        const QRegion lacking = t->shown.take(picture, origin, placed);
        if (lacking.isEmpty())
            return;
        // In the picture's own pixels.
        const QRegion parts = lacking.translated(-origin);
        if (XShmSegmentInfo *segment = attachedSegment(dpy_, picture.constBits())) {
            putShared(*t, picture, segment, parts, origin);
        } else {
            putOverConnection(*t, picture, parts, origin);
        }
        XFlush(dpy_);
    }

    void fill(QWidget *window, const QRegion &area, QRgb colour) override
    {
        Target *t = target(window);
        if (!t || area.isEmpty())
            return;
        t->shown.lose(area);
        XSetForeground(dpy_, t->gc, colour & 0xFFFFFFu);
        for (const QRect &r : area)
            XFillRectangle(dpy_, t->window, t->gc, r.x(), r.y(), unsigned(r.width()),
                           unsigned(r.height()));
        XFlush(dpy_);
    }

    // Each event of the toolkit's connection, before the toolkit handles it
    // (and repaints what it reports exposed).
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != QByteArrayLiteral("xcb_generic_event_t") || targets_.isEmpty())
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & ~0x80) {
        case XCB_EXPOSE:
            // The toolkit takes the window's further exposures out of the
            // queue with this one, unseen here: all of it counts as lost.
            loseAll(reinterpret_cast<const xcb_expose_event_t *>(event)->window);
            break;
        case XCB_MAP_NOTIFY:
            loseAll(reinterpret_cast<const xcb_map_notify_event_t *>(event)->window);
            break;
        case XCB_UNMAP_NOTIFY:
            loseAll(reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window);
            break;
        case XCB_REPARENT_NOTIFY:
            loseAll(reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window);
            break;
        case XCB_CONFIGURE_NOTIFY: {
            // A move keeps the window's pixels; a new size may not.
            const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (Target *t = find(e->window); t && QSize(e->width, e->height) != t->size) {
                t->size = QSize(e->width, e->height);
                t->shown.loseAll();
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    struct Target
    {
        Window window = 0;
        Visual *visual = nullptr;
        int depth = 0;
        GC gc = nullptr;
        QSize size;
        ShownPixels shown;
    };

    Target *find(xcb_window_t id)
    {
        const auto it = targets_.find(Window(id));
        return it == targets_.end() ? nullptr : &*it;
    }

    void loseAll(xcb_window_t id)
    {
        if (Target *t = find(id))
            t->shown.loseAll();
    }

    // What a window's images must look like, asked of the server once.
    Target *target(QWidget *window)
    {
        const Window id = Window(window->winId());
        if (Target *t = find(xcb_window_t(id)))
            return t;
        XWindowAttributes attr;
        const ErrorTrap trap(dpy_);
        if (!XGetWindowAttributes(dpy_, id, &attr))
            return nullptr;
        Target t;
        t.window = id;
        t.visual = attr.visual;
        t.depth = attr.depth;
        t.gc = XCreateGC(dpy_, id, 0, nullptr);
        t.size = QSize(attr.width, attr.height);
        // A window made anew for the same widget gets the same handling;
        // the old entry goes when the widget does.
        QObject::connect(window, &QObject::destroyed, [this, id] { forget(id); });
        return &*targets_.insert(id, t);
    }

    void forget(Window id)
    {
        const auto it = targets_.find(id);
        if (it == targets_.end())
            return;
        if (x11Display() == dpy_)
            XFreeGC(dpy_, it->gc);
        targets_.erase(it);
    }

    void putShared(const Target &t, const QImage &picture, XShmSegmentInfo *segment,
                   const QRegion &parts, QPoint origin)
    {
        const ImagePtr image(XShmCreateImage(dpy_, t.visual, unsigned(t.depth), ZPixmap,
                                             segment->shmaddr, segment, unsigned(picture.width()),
                                             unsigned(picture.height())));
        if (!image || image->bytes_per_line != picture.bytesPerLine()) {
            if (image)
                image->data = nullptr;
            putOverConnection(t, picture, parts, origin);
            return;
        }
        for (const QRect &r : parts)
            XShmPutImage(dpy_, t.window, t.gc, image.get(), r.x(), r.y(), r.x() + origin.x(),
                         r.y() + origin.y(), unsigned(r.width()), unsigned(r.height()), False);
        image->data = nullptr; // the segment's
    }

    void putOverConnection(const Target &t, const QImage &picture, const QRegion &parts,
                           QPoint origin)
    {
        // The image only describes the picture's pixels; Xlib splits large
        // areas into requests the server takes.
        const ImagePtr image(XCreateImage(dpy_, t.visual, unsigned(t.depth), ZPixmap, 0,
                                          reinterpret_cast<char *>(const_cast<uchar *>(
                                              picture.constBits())),
                                          unsigned(picture.width()), unsigned(picture.height()),
                                          32, int(picture.bytesPerLine())));
        if (!image)
            return;
        if (image->bits_per_pixel == 32) {
            for (const QRect &r : parts)
                XPutImage(dpy_, t.window, t.gc, image.get(), r.x(), r.y(), r.x() + origin.x(),
                          r.y() + origin.y(), unsigned(r.width()), unsigned(r.height()));
        }
        image->data = nullptr; // the picture's
    }

    Display *dpy_;
    QHash<Window, Target> targets_;
};

} // namespace

std::unique_ptr<WindowPresenter> makeWindowPresenter()
{
    Display *dpy = x11Display();
    if (!dpy)
        return nullptr;
    // Pictures are put as they are, 0x00RRGGBB: on a screen whose pixels
    // mean something else (16 or 30 bits, a colormap) the toolkit paints
    // the windows, converting as it copies its buffer.
    const int screen = DefaultScreen(dpy);
    if (!plainRgbVisual(DefaultVisual(dpy, screen), DefaultDepth(dpy, screen)))
        return nullptr;
    return std::make_unique<X11WindowPresenter>(dpy);
}

} // namespace platform::x11
