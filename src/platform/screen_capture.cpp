// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen_capture.h"

#include "platform/desktop.h"
#include "platform/parallel_copy.h"
#include "platform/wayland/wayland_display.h"
#include "platform/wayland/wayland_sources.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace platform {

namespace {

std::function<QImage()> &grabber()
{
    static std::function<QImage()> g;
    return g;
}

Display *x11Display()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool isPlainRgb32(const XImage *img)
{
    return img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0xFF00
        && img->blue_mask == 0xFF && img->byte_order == LSBFirst;
}

struct ShmPicture
{
    Display *dpy;
    XShmSegmentInfo info;
    XImage *image;
};

void releaseShm(void *p)
{
    auto *s = static_cast<ShmPicture *>(p);
    s->image->data = nullptr;
    XDestroyImage(s->image);
    shmdt(s->info.shmaddr);
    delete s;
}

// The X server writes the screen straight into shared memory, which the
// picture then owns: one copy of the pixels, made by the server.
QImage grabWithShm(Display *dpy, Window root, const QRect &area, Visual *visual, int depth)
{
    auto *s = new ShmPicture{dpy, {}, nullptr};
    s->image = XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &s->info,
                               unsigned(area.width()), unsigned(area.height()));
    if (!s->image) {
        delete s;
        return {};
    }
    if (!isPlainRgb32(s->image)) {
        XDestroyImage(s->image);
        delete s;
        return {};
    }
    const std::size_t bytes = std::size_t(s->image->bytes_per_line) * std::size_t(area.height());
    s->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s->info.shmid < 0) {
        XDestroyImage(s->image);
        delete s;
        return {};
    }
    s->info.shmaddr = s->image->data = static_cast<char *>(shmat(s->info.shmid, nullptr, 0));
    s->info.readOnly = False;
    // The server fills the segment on its one thread; on fresh memory most
    // of its time would go to page faults that hand out the 8,000 pages of
    // a 4K picture. Claimed here, on several threads, they are ready for it.
    if (s->info.shmaddr != reinterpret_cast<char *>(-1))
        claimPagesInParallel(s->info.shmaddr, bytes);
    bool ok = s->info.shmaddr != reinterpret_cast<char *>(-1) && XShmAttach(dpy, &s->info);
    XSync(dpy, False);
    // Marked for removal now: it goes away when both sides have detached.
    shmctl(s->info.shmid, IPC_RMID, nullptr);
    if (ok)
        ok = XShmGetImage(dpy, root, s->image, area.x(), area.y(), AllPlanes);
    if (s->info.shmaddr != reinterpret_cast<char *>(-1)) {
        XShmDetach(dpy, &s->info);
        XSync(dpy, False);
    }
    if (!ok) {
        if (s->info.shmaddr != reinterpret_cast<char *>(-1))
            shmdt(s->info.shmaddr);
        s->image->data = nullptr;
        XDestroyImage(s->image);
        delete s;
        return {};
    }
    return QImage(reinterpret_cast<uchar *>(s->image->data), area.width(), area.height(),
                  s->image->bytes_per_line, QImage::Format_RGB32, releaseShm, s);
}

int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// A picture of a 4K screen is 33 MB, and taking one costs tens of
// milliseconds. The server knows what has been drawn on the screen since a
// picture was taken (the Damage extension on the root window sees drawing in
// every window); when nothing has, the next picture would be the same pixels,
// and shares them with the last one instead. The last picture is kept for a
// moment only, so that it never holds memory on its own for long.
class Unchanged
{
public:
    // The last picture if nothing was drawn on `area` since it was taken;
    // a null image otherwise. Either way, watching starts afresh now, so
    // call it just before taking a picture.
    QImage lastIfUnchanged(Display *dpy, Window root, const QRect &area)
    {
        if (!watch(dpy, root))
            return {};
        XDamageSubtract(dpy, damage_, None, parts_);
        int count = 0;
        XRectangle bounds;
        if (XRectangle *rects = XFixesFetchRegionAndBounds(dpy, parts_, &count, &bounds))
            XFree(rects);
        if (count == 0 && area == area_)
            return last_;
        return {};
    }

    void remember(const QImage &picture, const QRect &area)
    {
        last_ = picture;
        area_ = area;
        if (!forget_) {
            forget_ = new QTimer(qApp);
            forget_->setSingleShot(true);
            QObject::connect(forget_, &QTimer::timeout, [this] { last_ = QImage(); });
        }
        forget_->start(2000);
    }

private:
    bool watch(Display *dpy, Window root)
    {
        if (dpy_ == dpy)
            return damage_ != 0;
        dpy_ = dpy;
        int event = 0, error = 0, major = 2, minor = 0;
        if (!XDamageQueryExtension(dpy, &event, &error) || !XFixesQueryExtension(dpy, &event, &error)
            || !XFixesQueryVersion(dpy, &major, &minor) || major < 2)
            return false;
        damage_ = XDamageCreate(dpy, root, XDamageReportNonEmpty);
        parts_ = XFixesCreateRegion(dpy, nullptr, 0);
        return damage_ != 0;
    }

    Display *dpy_ = nullptr;
    Damage damage_ = 0;
    XserverRegion parts_ = 0;
    QImage last_;
    QRect area_;
    QPointer<QTimer> forget_; // owned by the application
};

QImage grabX11(Display *dpy, const QRect &area)
{
    const Window root = DefaultRootWindow(dpy);
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, root, &attr))
        return {};
    const QRect clipped = area.intersected(QRect(0, 0, attr.width, attr.height));
    if (clipped.isEmpty())
        return {};
    // A failing request must not end the program through Xlib's default handler.
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    static Unchanged unchanged;
    QImage out = unchanged.lastIfUnchanged(dpy, root, clipped);
    if (!out.isNull()) {
        XSetErrorHandler(previous);
        return out;
    }
    if (XShmQueryExtension(dpy))
        out = grabWithShm(dpy, root, clipped, attr.visual, attr.depth);
    if (out.isNull()) {
        if (XImage *img = XGetImage(dpy, root, clipped.x(), clipped.y(), unsigned(clipped.width()),
                                    unsigned(clipped.height()), AllPlanes, ZPixmap)) {
            out = QImage(clipped.size(), QImage::Format_RGB32);
            for (int y = 0; y < clipped.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
                if (isPlainRgb32(img)) {
                    std::memcpy(line, img->data + y * img->bytes_per_line,
                                std::size_t(clipped.width()) * 4);
                } else {
                    for (int x = 0; x < clipped.width(); ++x) {
                        const unsigned long p = XGetPixel(img, x, y);
                        line[x] = qRgb(int((p & img->red_mask) * 255 / img->red_mask),
                                       int((p & img->green_mask) * 255 / img->green_mask),
                                       int((p & img->blue_mask) * 255 / img->blue_mask));
                    }
                }
            }
            XDestroyImage(img);
        }
    }
    XSync(dpy, False);
    XSetErrorHandler(previous);
    if (!out.isNull())
        unchanged.remember(out, clipped);
    return out;
}

} // namespace

static QImage grabFromSystem();

QImage grabScreen()
{
    QImage img = grabber() ? grabber()() : grabFromSystem();
    if (!img.isNull() && img.format() != QImage::Format_RGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    if (!img.isNull())
        noteScreenGrab(img);
    return img;
}

static QImage grabFromSystem()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    if (onWayland())
        return grabWaylandScreen(screen);
    const QRect area = screen->geometry();
    if (Display *dpy = x11Display()) {
        QImage img = grabX11(dpy, area);
        if (!img.isNull())
            return img;
    }
    QImage img = screen->grabWindow(0).toImage();
    if (img.isNull())
        return {};
    return img.format() == QImage::Format_RGB32 ? img : img.convertToFormat(QImage::Format_RGB32);
}

void setScreenGrabber(std::function<QImage()> g)
{
    grabber() = std::move(g);
}

} // namespace platform
