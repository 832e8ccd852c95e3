// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/display/x11/resources.h"

namespace platform::x11 {

// Whether the server can say what was drawn on the screen since some moment
// (the Damage extension, and regions of XFixes 2 to read it with).
bool serverCanWatch(Display *dpy);

// A picture of the screen is large, and taking one costs tens of
// milliseconds. The server knows what has been drawn on the screen since a
// picture was taken (the Damage extension on the root window sees drawing in
// every window); when nothing has, the next picture would be the same pixels,
// and shares them with the last one instead. The last picture is kept for a
// moment only, so that it never holds memory on its own for long.
//
// A child of the application: its server objects go with the application,
// while the connection is still open.
class UnchangedScreen : public QObject
{
public:
    // Watches the root window of `dpy` from now on, if the server can.
    explicit UnchangedScreen(Display *dpy);

    // The last picture if nothing was drawn on `area` since it was taken;
    // a null image otherwise. Either way, watching starts afresh now, so
    // call it just before taking a picture, with failing requests trapped.
    QImage lastIfUnchanged(const QRect &area);

    void remember(const QImage &picture, const QRect &area);

private:
    static constexpr int keepLastMs = 2000;

    Display *dpy_;
    DamageHandle damage_;
    RegionHandle parts_;
    QImage last_;
    QRect area_;
    QTimer forget_;
};

} // namespace platform::x11
