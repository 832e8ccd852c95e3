// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/host_activation.h"

#include "platform/backend/event_watch.h"
#include "platform/host/host_frame.h"

#include <QCoreApplication>
#include <QTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::host {

namespace {

struct Listener
{
    QPointer<QObject> context;
    std::function<void(QWidget *)> moved;
};

struct Activation
{
    QPointer<QWidget> host;
    QPointer<QWidget> active;
    QPointer<QWidget> told; // the window last told it is active, until told otherwise
    std::vector<QPointer<QWidget>> order; // the tracked windows, the active one last
    std::vector<Listener> listeners;
    bool delivering = false;
};

Activation &state()
{
    static Activation a;
    return a;
}

bool tracked(const QWidget *window)
{
    const auto &order = state().order;
    return std::any_of(order.begin(), order.end(),
                       [window](const QPointer<QWidget> &w) { return w == window; });
}

// A window manager gives the focus to a shown window only, and never to a
// minimised one (the palette parked by its own double-click).
bool canBeActive(const QWidget *window)
{
    return window && window->isVisible() && !(window->windowState() & Qt::WindowMinimized);
}

void deliver(QWidget *window, QEvent::Type type)
{
    QScopedValueRollback<bool> ours(state().delivering, true);
    QEvent event(type);
    QCoreApplication::sendEvent(window, &event);
}

// Tells the hosted windows what the host's keyboard and the active window
// now make of them: the active one is active while the host has the
// keyboard, and no other one ever is.
void tell()
{
    Activation &a = state();
    QWidget *wanted = a.host && a.host->isActiveWindow() && canBeActive(a.active) ? a.active.data()
                                                                                 : nullptr;
    if (a.told == wanted)
        return;
    const QPointer<QWidget> old = std::exchange(a.told, wanted);
    if (old)
        deliver(old, QEvent::WindowDeactivate);
    // Told while deactivating, the old window may have moved the activation
    // on: the newer choice has been told already.
    if (wanted && a.told == wanted)
        deliver(wanted, QEvent::WindowActivate);
}

void setActive(QWidget *window)
{
    Activation &a = state();
    if (a.active != window) {
        a.active = window;
        if (window) {
            auto &order = a.order;
            std::erase_if(order, [window](const QPointer<QWidget> &w) { return !w || w == window; });
            order.emplace_back(window);
        }
        std::erase_if(a.listeners, [](const Listener &l) { return !l.context; });
        const std::vector<Listener> listeners = a.listeners;
        for (const Listener &l : listeners)
            if (l.context)
                l.moved(window);
    }
    tell();
}

// The active window went away: the one active before it that can be takes
// over, as a window manager hands the focus back.
void fallBackNow()
{
    Activation &a = state();
    if (canBeActive(a.active)) {
        tell();
        return;
    }
    QWidget *next = nullptr;
    for (auto it = a.order.rbegin(); it != a.order.rend() && !next; ++it)
        if (*it && *it != a.active && canBeActive(*it))
            next = *it;
    setActive(next);
}

// A window manager hands the focus back once it has heard of the change,
// after the handler that hid or parked the window has run to its end (the
// palette's double-click parks it, then turns the canvas's persistent mode
// off: the canvas's activation comes after both).
void fallBack()
{
    QObject *context = state().host ? static_cast<QObject *>(state().host) : qApp;
    QTimer::singleShot(0, context, [] { fallBackNow(); });
}

// The hosted window a press at `pos` (host pixels) lands in: the window
// itself, one of its controls, or its frame's strip.
QWidget *hostedAt(QWidget *host, QPoint pos)
{
    for (QWidget *w = host->childAt(pos); w && w != host; w = w->parentWidget()) {
        if (tracked(w))
            return w;
        if (const auto *frame = dynamic_cast<const Frame *>(w))
            return tracked(frame->window()) ? frame->window() : nullptr;
    }
    return nullptr;
}

} // namespace

void manageActivation(QWidget *host)
{
    if (!host)
        return;
    state().host = host;
    // What the toolkit tells the host, and through it every hosted window,
    // is told to the active one alone.
    onEvents(host, {QEvent::WindowActivate, QEvent::WindowDeactivate}, host,
             [](QEvent *) { tell(); }, "_tv_host_activation");
    // Activated by the press, before the press itself arrives: a window
    // manager that focuses on click does so too.
    if (QWindow *handle = host->windowHandle())
        onEvents(handle, {QEvent::MouseButtonPress}, host, [host](QEvent *e) {
            const auto *press = static_cast<QMouseEvent *>(e);
            if (QWidget *window = hostedAt(host, press->position().toPoint()))
                activate(window);
        }, "_tv_host_press");
}

void trackActivation(QWidget *window)
{
    if (!window || tracked(window))
        return;
    auto &order = state().order;
    std::erase_if(order, [](const QPointer<QWidget> &w) { return !w; });
    // Never active yet: the first to hand the activation back to is the
    // window that was active longest ago.
    order.insert(order.begin(), window);
    watchEvents(window, {QEvent::WindowActivate, QEvent::WindowDeactivate}, window,
                [](QEvent *) { return !state().delivering; }, "_tv_host_activation");
    onEvents(window, {QEvent::HideToParent, QEvent::WindowStateChange}, window,
             [](QEvent *) { fallBack(); }, "_tv_host_activation_state");
    QObject::connect(window, &QObject::destroyed, [window] {
        if (!state().active || state().active == window)
            fallBack();
    });
}

void activate(QWidget *window)
{
    if (tracked(window) && canBeActive(window))
        setActive(window);
}

QWidget *activeHosted()
{
    return state().active;
}

void onActiveHostedChange(QObject *context, std::function<void(QWidget *)> moved)
{
    state().listeners.push_back({context, std::move(moved)});
}

} // namespace platform::host
