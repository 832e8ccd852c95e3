// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/window_presence.h"

#include "platform/backend/event_watch.h"
#include "platform/backend/window_arrangement.h"
#include "platform/display/backends.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// A window manager unmaps a window it minimises before it says so (the
// window's state arrives a moment later): under one, an unmap counts only
// once it has lasted this long without the window turning minimised.
constexpr int kMinimiseSettleMs = 50;

bool takenOffScreen(const QPointer<QWidget> &w, const QWindow *handle)
{
    return w && w->isVisible() && !w->isMinimized() && w->windowHandle() == handle
        && !handle->isExposed();
}

// The native window reports an expose of nothing when it is unmapped. A
// minimised window is unmapped too, by the window manager: that is the
// user's choice (or the program's own), and it stays so.
void watchNativeWindow(QWidget *window, QObject *owner, const std::function<void()> &taken)
{
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    QPointer<QWidget> w = window;
    QPointer<QObject> watcher = owner;
    onEvents(handle, {QEvent::Expose}, owner, [w, handle, taken, watcher](QEvent *) {
        if (!takenOffScreen(w, handle))
            return;
        if (!windowArrangement().managed()) {
            taken();
            return;
        }
        QTimer::singleShot(kMinimiseSettleMs, watcher, [w, handle, taken] {
            if (takenOffScreen(w, handle))
                taken();
        });
    }, "platform.presence");
}

} // namespace

void onTakenOffScreen(QWidget *window, QObject *owner, std::function<void()> taken)
{
    if (!window)
        return;
    QPointer<QWidget> w = window;
    // The native window may be new on every show: the toolkit rebuilds it
    // when some window flags change.
    onEvents(window, {QEvent::Show}, owner, [w, owner, taken](QEvent *) {
        if (w)
            watchNativeWindow(w, owner, taken);
    }, "platform.presence");
    watchNativeWindow(window, owner, taken);
}

void putBackOnScreen(QWidget *window)
{
    // A minimised window is off the screen by choice and stays there.
    if (!window || !window->isVisible() || window->isMinimized())
        return;
    const QWindow *handle = window->windowHandle();
    if (handle && !handle->isExposed()) {
        // Unmapped behind the toolkit's back: a fresh show maps it.
        window->hide();
        window->show();
    }
}

} // namespace platform
