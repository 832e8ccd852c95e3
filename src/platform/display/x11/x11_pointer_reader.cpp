// SPDX-License-Identifier: GPL-3.0-or-later
// Pointer input of the full-screen windows, read on the main thread.
//
// Qt reads its X connection on a thread of its own and hands every event to
// the main thread through a queue: each pointer move wakes two threads. Here
// a second connection selects a window's presses, releases and moves in the
// toolkit's place and is read where the events are handled; each event goes
// straight into Qt's own delivery (double clicks, the implicit grab, the
// child widgets), as the toolkit's X plugin would hand it on. Everything
// else of the window (exposure, keys, focus, crossing) stays with Qt.
//
// Once an event has been handed on, the reader stops waking for each one:
// at 1 kHz that wake-up is the largest part of a move's cost, and what the
// moves draw reaches the screen once per display frame anyway. Until input
// pauses it reads what came meanwhile once a frame, and whenever something
// else must see the pointer's input first (a timer's tick, a press or key
// that the toolkit read).
#include "platform/backend/pointer_reader.h"

#include "platform/backend/event_watch.h"
#include "platform/backend/frame_pacing.h"
#include "platform/display/x11/pointer_events.h"
#include "platform/display/x11/session.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>

// Xlib after Qt: its macros clash with Qt's names.
#include "platform/display/x11/connection.h"
// Nothing here uses Xlib's event names, and they hide Qt's.
#undef KeyPress
#undef KeyRelease

namespace platform::x11 {

namespace {

// What the toolkit selects for a pointer and gives up here.
constexpr std::uint32_t kToolkitPointerEvents = XCB_EVENT_MASK_BUTTON_PRESS
    | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION
    | XCB_EVENT_MASK_BUTTON_MOTION;
// What the reader selects instead: every move, with a button or not.
constexpr std::uint32_t kReadEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;

constexpr const char *kWatchKey = "platform.pointerReader";

// Moves gathered over a frame are all handed on, unless handing on moves has
// fallen this many frames behind: then, as the toolkit's own reading does
// whenever it is behind, a move that the next one repeats is skipped. Only
// the moves' own time counts: a press may take long (it activates a window,
// a tool may take a picture of the screen), and a stroke's first move a few
// milliseconds (its first writes); only a program that cannot keep up with
// the pointer is this late.
constexpr int kFramesBehind = 4;

struct FreeReply
{
    void operator()(void *p) const { std::free(p); }
};
using EventPtr = std::unique_ptr<xcb_generic_event_t, FreeReply>;

// Presses, releases and moves share one layout.
static_assert(sizeof(xcb_button_press_event_t) == sizeof(xcb_motion_notify_event_t));
using PointerEvent = xcb_button_press_event_t;

bool isPointerEvent(const xcb_generic_event_t *e)
{
    const std::uint8_t type = e->response_type & 0x7f;
    return type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE || type == XCB_MOTION_NOTIFY;
}

// Input that the toolkit reads on its own connection (the other windows'
// pointer, the keyboard, the pointer's crossings), which must come after the
// pointer input read here before it. Above all a press elsewhere: the
// toolkit sends it to the window it thinks the button is still held on
// while that window's release waits here.
bool isToolkitInput(const xcb_generic_event_t *e)
{
    const std::uint8_t type = e->response_type & 0x7f;
    return isPointerEvent(e) || type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE
        || type == XCB_ENTER_NOTIFY || type == XCB_LEAVE_NOTIFY;
}

bool succeeded(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    std::unique_ptr<xcb_generic_error_t, FreeReply> error(xcb_request_check(c, cookie));
    return !error;
}

// Tells the toolkit's X connection the time of a user's action, as its own
// reading of the event would: requests that take a time (focus, the
// clipboard) use it, and so do the windows it shows next, which a window
// manager preventing focus stealing compares with the user's last action.
class ToolkitTime
{
public:
    ToolkitTime()
    {
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        if (!native)
            return;
        setTime_ = setter(native->nativeResourceFunctionForScreen("setapptime"));
        setUserTime_ = setter(native->nativeResourceFunctionForScreen("setappusertime"));
    }

    void tell(QWindow *window, std::uint32_t time, bool userAction) const
    {
        QScreen *screen = window->screen();
        if (!screen)
            return;
        if (setTime_)
            setTime_(screen, time);
        if (userAction && setUserTime_)
            setUserTime_(screen, time);
    }

private:
    using Setter = void (*)(QScreen *, xcb_timestamp_t);

    // The native interface hands every function out under one type.
    static Setter setter(QPlatformNativeInterface::NativeResourceForScreenFunction f)
    {
        return reinterpret_cast<Setter>(reinterpret_cast<void (*)()>(f));
    }
    Setter setTime_ = nullptr;
    Setter setUserTime_ = nullptr;
};

class X11PointerReader final : public QObject,
                               public QAbstractNativeEventFilter,
                               public PointerReader
{
public:
    X11PointerReader(xcb_connection_t *toolkit, xcb_connection_t *own)
        : QObject(qApp)
        , toolkit_(toolkit)
        , own_(own)
        , notifier_(new QSocketNotifier(xcb_get_file_descriptor(own), QSocketNotifier::Read, this))
    {
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
        nextRead_.setSingleShot(true);
        nextRead_.setTimerType(Qt::PreciseTimer);
        connect(&nextRead_, &QTimer::timeout, this, [this] { readEvents(); });
        // Taken out again by the filter's own destructor.
        qApp->installNativeEventFilter(this);
    }

    ~X11PointerReader() override
    {
        delete notifier_;
        xcb_disconnect(own_);
    }

    void readPointerOf(QWidget *window) override
    {
        if (!window || !window->isWindow())
            return;
        // A native window made anew (a change of flags, a re-creation) is
        // the toolkit's again until it is taken over here.
        onEvents(window, {QEvent::WinIdChange}, this, [this, window](QEvent *) { follow(window); },
                 kWatchKey);
        if (!followed_.contains(window)) {
            followed_.insert(window);
            connect(window, &QObject::destroyed, this, [this, window] { forget(window); });
        }
        follow(window);
    }

    void deliverWaiting() override
    {
        if (delivering_ == 0)
            readEvents();
    }

    // Each event of the toolkit's connection, on the main thread, before the
    // toolkit handles it.
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (delivering_ == 0 && type == QByteArrayLiteral("xcb_generic_event_t")
            && isToolkitInput(static_cast<const xcb_generic_event_t *>(message)))
            readEvents(ToolkitEventWaiting);
        return false;
    }

private:
    // Whether the toolkit has an event of its own on the way to delivery,
    // which must come after what is read here.
    enum Occasion { NothingWaiting, ToolkitEventWaiting };

    void follow(QWidget *window)
    {
        const auto id = xcb_window_t(window->internalWinId());
        // The native window it had before is gone with its selections.
        for (auto it = windows_.begin(); it != windows_.end();) {
            if (it.value() == window && it.key() != id)
                it = windows_.erase(it);
            else
                ++it;
        }
        if (!id || windows_.contains(id))
            return;
        if (take(id))
            windows_.insert(id, window);
    }

    void forget(QWidget *window)
    {
        followed_.remove(window);
        for (auto it = windows_.begin(); it != windows_.end();) {
            if (!it.value() || it.value() == window)
                it = windows_.erase(it);
            else
                ++it;
        }
    }

    // Moves the window's pointer selection from the toolkit's connection to
    // this one. Only one client may select presses on a window, so the
    // toolkit lets go first; should the window be gone or another client
    // hold them, the toolkit keeps reading as before.
    bool take(xcb_window_t id)
    {
        // Asked with an error of its own: a window already gone is no error
        // for the toolkit to report.
        xcb_generic_error_t *error = nullptr;
        const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
            xcb_get_window_attributes_reply(toolkit_, xcb_get_window_attributes(toolkit_, id),
                                            &error));
        std::free(error);
        if (!attributes)
            return false;
        const std::uint32_t toolkitMask = attributes->your_event_mask;
        const std::uint32_t without = toolkitMask & ~kToolkitPointerEvents;
        if (without != toolkitMask
            && !succeeded(toolkit_, xcb_change_window_attributes_checked(
                                        toolkit_, id, XCB_CW_EVENT_MASK, &without)))
            return false;
        const bool taken = succeeded(
            own_, xcb_change_window_attributes_checked(own_, id, XCB_CW_EVENT_MASK, &kReadEvents));
        if (!taken) {
            xcb_change_window_attributes(toolkit_, id, XCB_CW_EVENT_MASK, &toolkitMask);
            xcb_flush(toolkit_);
        }
        // Waiting for the answer may have read events off the socket, which
        // then never wakes the notifier for them.
        QMetaObject::invokeMethod(this, [this] { readEvents(); }, Qt::QueuedConnection);
        return taken;
    }

    void readEvents(Occasion occasion = NothingWaiting)
    {
        // One read of the socket; what it brought beyond the first event is
        // queued in the connection already (whatever is still unread waits
        // for the notifier or the next frame's read).
        for (xcb_generic_event_t *event = xcb_poll_for_event(own_); event;
             event = xcb_poll_for_queued_event(own_))
            pending_.emplace_back(event);
        if (xcb_connection_has_error(own_)) {
            // The display is gone; the toolkit ends the program for it.
            notifier_->setEnabled(false);
            nextRead_.stop();
            pending_.clear();
            return;
        }
        if (pending_.empty()) {
            // Input has paused: the next event is handed on at once.
            nextRead_.stop();
            notifier_->setEnabled(true);
            return;
        }
        ++delivering_;
        // What the toolkit has read so far (an entry, a change of focus) is
        // handled first, unless it is an event the toolkit is about to
        // deliver, which came after these.
        if (occasion == NothingWaiting)
            QWindowSystemInterface::flushWindowSystemEvents();
        deliverPending();
        --delivering_;
        waitForNextFrame();
    }

    // A handler may run a loop of its own (a dialog), which reads on from
    // here: events leave the queue in order either way.
    void deliverPending()
    {
        QElapsedTimer spent;
        spent.start();
        const auto late = kFramesBehind * std::chrono::nanoseconds(frameInterval(lastWindow_)).count();
        while (!pending_.empty()) {
            const EventPtr event = std::move(pending_.front());
            pending_.pop_front();
            if (spent.nsecsElapsed() > late && !pending_.empty()
                && superseded(event.get(), pending_.front().get()))
                continue;
            deliver(event.get());
            if ((event->response_type & 0x7f) != XCB_MOTION_NOTIFY)
                spent.restart();
        }
    }

    void waitForNextFrame()
    {
        notifier_->setEnabled(false);
        const auto frame = std::chrono::ceil<std::chrono::milliseconds>(frameInterval(lastWindow_));
        nextRead_.start(int(frame.count()));
    }

    // A move that the next event repeats with the same buttons and keys held,
    // while the program is behind: the toolkit's own reading compresses moves
    // the same way (but here never across a press or release).
    static bool superseded(const xcb_generic_event_t *event, const xcb_generic_event_t *next)
    {
        if ((event->response_type & 0x7f) != XCB_MOTION_NOTIFY
            || (next->response_type & 0x7f) != XCB_MOTION_NOTIFY
            || !QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents))
            return false;
        const auto *a = reinterpret_cast<const PointerEvent *>(event);
        const auto *b = reinterpret_cast<const PointerEvent *>(next);
        return a->event == b->event && a->state == b->state;
    }

    void deliver(const xcb_generic_event_t *event)
    {
        if (!isPointerEvent(event))
            return; // an error of a request nobody checks
        const auto *e = reinterpret_cast<const PointerEvent *>(event);
        const std::uint8_t type = event->response_type & 0x7f;
        const QPointer<QWidget> widget = windows_.value(e->event);
        QWindow *window = widget ? widget->windowHandle() : nullptr;
        if (!window)
            return;
        lastWindow_ = widget;
        time_.tell(window, e->time, type == XCB_BUTTON_PRESS);
        // Nothing on these windows takes the wheel.
        if (type != XCB_MOTION_NOTIFY && isWheelButton(e->detail))
            return;
        const QPointF local(e->event_x, e->event_y);
        const QPointF global(e->root_x, e->root_y);
        const Qt::KeyboardModifiers mods = pointerModifiers(e->state);
        if (type == XCB_MOTION_NOTIFY) {
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
                window, e->time, local, global, buttons_.moved(e->state), Qt::NoButton,
                QEvent::MouseMove, mods);
            return;
        }
        const Qt::MouseButton button = pointerButton(e->detail);
        if (button == Qt::NoButton)
            return;
        if (type == XCB_BUTTON_PRESS) {
            activate(window);
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
                window, e->time, local, global, buttons_.pressed(e->state, button), button,
                QEvent::MouseButtonPress, mods);
        } else {
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
                window, e->time, local, global, buttons_.released(e->state, button), button,
                QEvent::MouseButtonRelease, mods);
        }
    }

    // A press in a window without the focus asks for it, as in the
    // toolkit's reading: without a window manager nobody else gives it.
    static void activate(QWindow *window)
    {
        if (window == QGuiApplication::focusWindow())
            return;
        if (window->flags() & (Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint))
            return;
        if (window->type() == Qt::ToolTip || window->type() == Qt::Popup)
            return;
        window->requestActivate();
    }

    xcb_connection_t *const toolkit_;
    xcb_connection_t *const own_;
    QSocketNotifier *notifier_;
    QTimer nextRead_;
    QPointer<QWidget> lastWindow_; // whose display frame the reads follow
    int delivering_ = 0; // while handing on, the toolkit's events are older or ours
    QHash<xcb_window_t, QPointer<QWidget>> windows_;
    QSet<QWidget *> followed_;
    std::deque<EventPtr> pending_;
    PointerButtons buttons_;
    ToolkitTime time_;
};

} // namespace

PointerReader *makePointerReader()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Qt reads XInput 2 events unless told not to; those go to the client
    // that selects them whatever is selected here.
    if (!x11 || !x11->connection() || !qEnvironmentVariableIsSet("QT_XCB_NO_XI2"))
        return nullptr;
    xcb_connection_t *own = xcb_connect(DisplayString(x11->display()), nullptr);
    if (xcb_connection_has_error(own)) {
        xcb_disconnect(own);
        return nullptr;
    }
    return new X11PointerReader(x11->connection(), own);
}

} // namespace platform::x11
