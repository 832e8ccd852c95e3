// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/unchanged_screen.h"

namespace platform::x11 {

// Region requests and the bounds of a fetched region came with version 2.
constexpr int fixesMajorNeeded = 2;

bool serverCanWatch(Display *dpy)
{
    int event = 0, error = 0, major = fixesMajorNeeded, minor = 0;
    return XDamageQueryExtension(dpy, &event, &error) && XFixesQueryExtension(dpy, &event, &error)
        && XFixesQueryVersion(dpy, &major, &minor) && major >= fixesMajorNeeded;
}

UnchangedScreen::UnchangedScreen(Display *dpy)
    : QObject(QCoreApplication::instance())
    , dpy_(dpy)
{
    forget_.setSingleShot(true);
    forget_.setInterval(keepLastMs);
    connect(&forget_, &QTimer::timeout, this, [this] { last_ = QImage(); });
    // Returning here leaves damage_ empty, which lastIfUnchanged takes to mean that no picture can
    // be reused.
    if (!serverCanWatch(dpy))
        return;
    const ErrorTrap trap(dpy);
    // NonEmpty reports once when damage first appears, not for each drawing, until a subtraction
    // empties it again.
    damage_ = DamageHandle(dpy, XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportNonEmpty));
    parts_ = RegionHandle(dpy, XFixesCreateRegion(dpy, nullptr, 0));
}

QImage UnchangedScreen::lastIfUnchanged(const QRect &area)
{
    if (!damage_.get())
        return {};
    // With None as the repair region, all damage gathered so far moves into parts_ and the damage
    // object starts empty again, whatever is returned below.
    XDamageSubtract(dpy_, damage_.get(), None, parts_.get());
    int count = 0;
    XRectangle bounds;
    if (XRectangle *rects = XFixesFetchRegionAndBounds(dpy_, parts_.get(), &count, &bounds))
        XFree(rects);
    // The count covers the whole root window, so drawing outside the area also rules out reuse.
    // Once the timer has fired, last_ is itself null.
    if (count == 0 && area == area_)
        return last_;
    return {};
}

void UnchangedScreen::remember(const QImage &picture, const QRect &area)
{
    last_ = picture;
    area_ = area;
    // Restarts a running timer: pictures remembered at 0 and 1500 ms are dropped at 3500 ms.
    forget_.start();
}

} // namespace platform::x11
