// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRegion>

class QWidget;

namespace platform {

// Puts pictures straight into a window on the screen. The toolkit paints a
// window into a buffer of its own and copies that to the screen: for a
// window that covers the screen the buffer is a second whole-screen copy of
// the picture it shows. Where the display server can read the picture itself
// (an X server reading the shared memory a screen capture lives in), the
// buffer is not needed.
class WindowPresenter
{
public:
    virtual ~WindowPresenter() = default;

    // Puts `area` (device pixels of `window`'s client area) of `picture`,
    // whose top-left pixel lies at `origin` in the window, into the window.
    // Area outside the picture is left alone.
    virtual void present(QWidget *window, const QImage &picture, const QRegion &area,
                         QPoint origin = {}) = 0;
    // Fills `area` (device pixels) of `window` with `colour`.
    virtual void fill(QWidget *window, const QRegion &area, QRgb colour) = 0;
};

} // namespace platform
