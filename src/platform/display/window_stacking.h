// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/window_arrangement.h"

#include <functional>

class QDialog;
class QObject;
class QWidget;

namespace platform {

// How the program's windows are kept in their order on this desktop: the
// palette above everything of ours, dialogs above the screen covers, the
// covers over the whole home screen; the frames of the windows and the
// keyboard for a modal dialog. Where the desktop stacks the windows
// (X11, with or without a window manager) the arrangement's hints do it;
// where it does not let a client say (Wayland), the program's own host
// window does. One is chosen at start-up (runtime/window_stack.h says what
// each call means); every call is for a window that exists.
class WindowStacking
{
public:
    virtual ~WindowStacking() = default;

    virtual void setTopmost(QWidget *window) = 0;
    virtual void keepAboveOthers(QWidget *window) = 0;
    virtual void coverScreen(QWidget *window) = 0;
    virtual void raiseTopmost() = 0;
    virtual void focusNewWindow(QWidget *window) = 0;
    virtual void bringToFront(QWidget *window) = 0;
    virtual void minimise(QWidget *window) = 0;
    virtual void restore(QWidget *window) = 0;
    virtual void requestFrame(QWidget *window, WindowFrame frame) = 0;
    virtual int execModal(QDialog *dialog) = 0;
    virtual void onActiveWindowChange(QObject *context,
                                      std::function<void(QWidget *)> moved) = 0;
};

} // namespace platform
