// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/full_screen_front.h"

#include "platform/backend/event_watch.h"

#include <QWidget>
#include <QWindow>

namespace platform::host {

// Why leaving the full screen helps: sway 1.10 gives a window that asks for
// the full screen while another window of its workspace has it the full
// screen, and makes the other one an ordinary window again, yet keeps
// drawing the other one over everything, and sends it the pointer. A window
// that takes the full screen from a workspace where no window has it comes
// to the front. So the window gives the full screen up, which leaves none
// full-screen there, and asks for it again once the compositor has made it
// an ordinary window.

namespace {

// The request of one show of the window: a child of the window, found by its
// type, gone when the window hides.
class FrontRequest : public QObject
{
    Q_OBJECT

public:
    explicit FrontRequest(QWidget *window)
        : QObject(window)
        , window_(window)
    {
        onEvents(window, {QEvent::Hide}, this, [this](QEvent *) { deleteLater(); });
        QWindow *handle = window->windowHandle();
        // The compositor's answer reaches the window as a spontaneous state
        // change; our own requests change its state at once, not spontaneously.
        onEvents(handle, {QEvent::WindowStateChange}, this, [this, handle](QEvent *e) {
            if (!leaving_ || !e->spontaneous() || (handle->windowStates() & Qt::WindowFullScreen))
                return;
            leaving_ = false;
            window_->setWindowState(window_->windowState() | Qt::WindowFullScreen);
        });
        leaving_ = true;
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    }

private:
    QWidget *window_; // our parent
    bool leaving_ = false;
};

} // namespace

void comeToFront(QWidget *window)
{
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle || !window->isVisible() || !(handle->windowStates() & Qt::WindowFullScreen))
        return;
    if (window->findChild<FrontRequest *>(QString(), Qt::FindDirectChildrenOnly))
        return; // asked already since it was shown
    new FrontRequest(window);
}

} // namespace platform::host

#include "full_screen_front.moc"
