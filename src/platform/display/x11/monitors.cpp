// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/session.h"

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/display/x11/connection.h"

#include <X11/extensions/Xrandr.h>

namespace platform::x11 {

namespace {

// RandR 1.5 monitors, or none (an older server, or no RandR at all).
class Monitors
{
public:
    // The checks run left to right and stop at the first that fails, so a null connection is never
    // queried and XRRGetMonitors is called only where the version has it: 1.4 is turned down, 1.5
    // and 2.0 pass. Passing True asks for active monitors only.
    explicit Monitors(Display *dpy)
        : dpy_(dpy)
    {
        int event = 0, error = 0, major = 0, minor = 0;
        if (dpy && XRRQueryExtension(dpy, &event, &error) && XRRQueryVersion(dpy, &major, &minor)
            && (major > 1 || (major == 1 && minor >= 5)))
            list_ = XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count_);
    }
    ~Monitors()
    {
        if (list_)
            XRRFreeMonitors(list_);
    }
    Monitors(const Monitors &) = delete;
    Monitors &operator=(const Monitors &) = delete;

    // A null list counts as zero whatever count_ holds, so loops bounded by this never index it.
    int count() const { return list_ ? count_ : 0; }
    const XRRMonitorInfo &operator[](int i) const { return list_[i]; }
    QString name(int i) const
    {
        // The name is an atom that the server resolves to a string. Xlib allocates that string, so
        // it is copied before being freed; a failed lookup gives an empty name.
        char *n = XGetAtomName(dpy_, list_[i].name);
        const QString out = n ? QString::fromLocal8Bit(n) : QString();
        if (n)
            XFree(n);
        return out;
    }

private:
    Display *dpy_;
    XRRMonitorInfo *list_ = nullptr;
    int count_ = 0;
};

} // namespace

QRect monitorGeometry(const QString &name, bool whole)
{
    Display *dpy = x11Display();
    if (!dpy)
        return {};
    const Monitors monitors(dpy);
    // The first monitor whose name matches exactly wins.
    for (int i = 0; i < monitors.count(); ++i)
        if (monitors.name(i) == name)
            return QRect(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height);
    // With no match, or no list at all, `whole` decides between a null rectangle and the root
    // window's full size.
    if (!whole)
        return {};
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &attr))
        return {};
    return QRect(0, 0, attr.width, attr.height);
}

bool primaryMonitorChosen()
{
    Display *dpy = x11Display();
    if (!dpy)
        return true;
    const Monitors monitors(dpy);
    // This also takes in a count of zero, where RandR is too old or absent and no choice can be
    // read.
    if (monitors.count() <= 1)
        return true; // one screen: it is the one, chosen or not
    for (int i = 0; i < monitors.count(); ++i)
        if (monitors[i].primary)
            return true;
    return false;
}

} // namespace platform::x11
