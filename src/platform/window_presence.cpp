// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_presence.h"

#include "platform/event_watch.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// The native window reports an expose of nothing when it is unmapped.
void watchNativeWindow(QWidget *window, QObject *owner, const std::function<void()> &taken)
{
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    QPointer<QWidget> w = window;
    onEvents(handle, {QEvent::Expose}, owner, [w, handle, taken](QEvent *) {
        if (w && w->isVisible() && w->windowHandle() == handle && !handle->isExposed())
            taken();
    }, "platform.presence");
}

} // namespace

void onTakenOffScreen(QWidget *window, QObject *owner, std::function<void()> taken)
{
    if (!window)
        return;
    QPointer<QWidget> w = window;
    onEvents(window, {QEvent::WindowStateChange, QEvent::Show}, owner,
             [w, owner, taken](QEvent *event) {
        if (!w)
            return;
        if (event->type() == QEvent::Show) {
            // The native window may be new: the toolkit rebuilds it when
            // some window flags change.
            watchNativeWindow(w, owner, taken);
        } else if (w->isMinimized() && w->isVisible()) {
            taken();
        }
    }, "platform.presence");
    watchNativeWindow(window, owner, taken);
}

void putBackOnScreen(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    if (window->isMinimized()) {
        // Leaving the minimised state maps the window again.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        return;
    }
    const QWindow *handle = window->windowHandle();
    if (handle && !handle->isExposed()) {
        // Unmapped behind the toolkit's back: a fresh show maps it.
        window->hide();
        window->show();
    }
}

} // namespace platform
