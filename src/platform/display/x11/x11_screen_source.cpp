// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend/screen_source.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "platform/display/x11/early_grab.h"
#include "platform/display/x11/session.h"
#include "platform/display/x11/unchanged_screen.h"

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/display/x11/area_grab.h"
#include "platform/display/x11/connection.h"

namespace platform::x11 {

namespace {

// Reads the screen from the root window of the program's own connection.
class X11ScreenSource : public ScreenSource
{
public:
    explicit X11ScreenSource(Display *dpy)
        : dpy_(dpy)
        , unchanged_(new UnchangedScreen(dpy))
    {
    }

    ~X11ScreenSource() override { delete unchanged_; }

    QString name() const override { return QStringLiteral("x11"); }

    QImage grab(QScreen *screen) override
    {
        if (!screen)
            return {};
        const Window root = DefaultRootWindow(dpy_);
        XWindowAttributes attr;
        if (!XGetWindowAttributes(dpy_, root, &attr))
            return {};
        // The X server works in device pixels; Qt's screen geometry is in
        // logical ones.
        const QRect area =
            monitorGeometry(screen->name(), QGuiApplication::screens().size() == 1)
                .intersected(QRect(0, 0, attr.width, attr.height));
        if (area.isEmpty())
            return {};
        const ErrorTrap trap(dpy_);
        if (unchanged_) {
            if (QImage last = unchanged_->lastIfUnchanged(area); !last.isNull())
                return last;
        }
        // The first picture was most likely taken while the program loaded.
        QImage out = takeEarlyGrab(area);
        if (out.isNull())
            out = grabArea(dpy_, root, area, attr.visual, attr.depth, attr.colormap);
        // Set while nobody shares the picture yet: later it would cost a copy.
        out.setDevicePixelRatio(screen->devicePixelRatio());
        if (!out.isNull() && unchanged_)
            unchanged_->remember(out, area);
        return out;
    }

private:
    Display *dpy_;
    QPointer<UnchangedScreen> unchanged_; // gone with the application
};

} // namespace

std::unique_ptr<ScreenSource> makeScreenSource()
{
    Display *dpy = x11Display();
    if (!dpy)
        return nullptr;
    return std::make_unique<X11ScreenSource>(dpy);
}

} // namespace platform::x11
