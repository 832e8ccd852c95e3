// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

class QScreen;

namespace platform {

// Where pictures of the screen come from on this desktop: the X server, or
// one of the ways a Wayland compositor hands them out. One is chosen at
// start-up; the windows never know which.
class ScreenSource
{
public:
    virtual ~ScreenSource() = default;

    // A short name for messages and benchmarks ("x11", "wlr-screencopy", ...).
    virtual QString name() const = 0;

    // A picture of what `screen` shows now, in device pixels, in
    // QImage::Format_RGB32 with the screen's device pixel ratio set; a null
    // image when this source cannot give one.
    virtual QImage grab(QScreen *screen) = 0;
};

} // namespace platform
