// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend/frame_pacing.h"

#include "platform/backend/event_watch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Qt's widgets gather every update() of a window into one repaint, but they
// repaint (and flush to the display server) as soon as the event loop gets
// to it, which during a drag is after every pointer move. The window's
// update request is the one event every repaint of it goes through, a
// repaint() included; holding it back to the frame's end keeps Qt's own
// gathering and adds only the pacing. QWindow::requestUpdate() paces to the
// display only where the platform has frame callbacks (Wayland); on X11 it
// is a fixed 5 ms timer, so the frame's end is timed here from the screen's
// refresh rate.

namespace platform {

namespace {

constexpr double kDefaultRate = 60;
constexpr double kHighestRate = 240;

// A window's pacer: its child, found by its type.
class FramePacer : public QObject
{
    Q_OBJECT

public:
    explicit FramePacer(QWidget *window)
        : QObject(window)
        , window_(window)
    {
        frameEnd_.setSingleShot(true);
        frameEnd_.setTimerType(Qt::PreciseTimer);
        connect(&frameEnd_, &QTimer::timeout, this, [this] { present(); });
        watchEvents(window, {QEvent::UpdateRequest}, this,
                    [this](QEvent *) { return holdBack(); });
    }

    bool defer(QObject *context, std::function<void()> work)
    {
        // Right after a frame went out, what the work draws would be held
        // for the next one anyway: done now, it would be done again by a
        // later move before anything of it is seen.
        if (presenting_ || !holdsFrame(frameEnd_, lastPresented_, window_))
            return false;
        deferred_.push_back({QPointer<QObject>(context), std::move(work)});
        return true;
    }

private:
    // Whether the update request waits for the frame's end.
    bool holdBack()
    {
        if (presenting_)
            return false;
        if (!holdsFrame(frameEnd_, lastPresented_, window_)) {
            lastPresented_.start();
            return false;
        }
        return true;
    }

    void present()
    {
        // Work held for this frame draws first, so that it goes out with it.
        const std::vector<Deferred> work = std::exchange(deferred_, {});
        for (const Deferred &d : work)
            if (d.context)
                d.work();
        lastPresented_.start();
        presenting_ = true;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window_, &request);
        presenting_ = false;
    }

    struct Deferred
    {
        QPointer<QObject> context;
        std::function<void()> work;
    };

    QWidget *window_; // our parent
    std::vector<Deferred> deferred_;
    QTimer frameEnd_;
    QElapsedTimer lastPresented_;
    bool presenting_ = false;
};

FramePacer *pacerOf(const QWidget *window)
{
    return window ? window->findChild<FramePacer *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace

void presentAtDisplayRate(QWidget *window)
{
    if (!window || pacerOf(window))
        return;
    new FramePacer(window);
}

bool deferToFrameEnd(QWidget *window, QObject *context, std::function<void()> work)
{
    FramePacer *pacer = pacerOf(window);
    return pacer && pacer->defer(context, std::move(work));
}

bool holdsFrame(QTimer &frameEnd, const QElapsedTimer &lastPresented, const QWidget *window)
{
    if (frameEnd.isActive())
        return true;
    const qint64 interval = std::chrono::nanoseconds(frameInterval(window)).count();
    const qint64 since = lastPresented.isValid() ? lastPresented.nsecsElapsed() : interval;
    if (since >= interval)
        return false;
    // Rounded up: never two flushes within one frame.
    const qint64 waitMs = (interval - since + 999'999) / 1'000'000;
    frameEnd.start(int(std::max<qint64>(waitMs, 1)));
    return true;
}

std::chrono::microseconds frameInterval(const QWidget *window)
{
    double rate = kDefaultRate;
    if (const QScreen *screen = window ? window->screen() : nullptr) {
        const double reported = screen->refreshRate();
        if (std::isfinite(reported) && reported >= 1)
            rate = reported;
    }
    rate = std::min(rate, kHighestRate);
    return std::chrono::microseconds(std::llround(1e6 / rate));
}

} // namespace platform

#include "frame_pacing.moc"
