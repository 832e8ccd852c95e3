// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/display/window_stacking.h"

namespace platform {

// Stacking where the desktop stacks the windows: Qt's own requests, with the
// hints of the arrangement chosen for this desktop (display/backends.h).
// Some window managers stack a focused screen-sized window above "always on
// top" ones, and without a window manager nobody restacks anything, so
// topmost windows are also raised again whenever a window that covers the
// screen is shown or activated.
class ArrangedStacking : public WindowStacking
{
public:
    void setTopmost(QWidget *window) override;
    void keepAboveOthers(QWidget *window) override;
    void coverScreen(QWidget *window) override;
    void raiseTopmost() override;
    void focusNewWindow(QWidget *window) override;
    void bringToFront(QWidget *window) override;
    void minimise(QWidget *window) override;
    void restore(QWidget *window) override;
    void requestFrame(QWidget *window, WindowFrame frame) override;
    int execModal(QDialog *dialog) override;
    void onActiveWindowChange(QObject *context, std::function<void(QWidget *)> moved) override;
};

} // namespace platform
