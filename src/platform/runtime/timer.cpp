// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/timer.h"

#include "platform/display/backends.h"

namespace platform {

// Turns QTimer wakeups into handler calls: a clock started on enabling shows how many intervals
// have gone by, and up to catchUp_ of them become ticks.
Timer::Timer(QObject *parent, int interval, bool enabled, std::function<void()> onTick)
    : QObject(parent)
    , onTick_(std::move(onTick))
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, [this] { timeout(); });
    setEnabled(enabled);
}

void Timer::setEnabled(bool on)
{
    if (on && !timer_.isActive()) {
        timer_.start();
        clock_.start();
        dueNs_ = qint64(timer_.interval()) * 1000000;
    } else if (!on && timer_.isActive()) {
        timer_.stop();
    }
}

void Timer::timeout()
{
    const qint64 interval = qMax(1, timer_.interval()) * qint64(1000000);
    const qint64 now = clock_.nsecsElapsed();
    qint64 passed = 1; // intervals since the tick that was due
    if (now >= dueNs_)
        passed = 1 + (now - dueNs_) / interval;
    // With a 10 ms interval and a tick due at 10, a wakeup at 35 gives passed = 1 + 25 / 10 = 3,
    // so the next is due at 40.
    dueNs_ += passed * interval; // ticks beyond the limit are dropped, not owed
    const int due = int(qMin<qint64>(catchUp_, passed));
    deliverWaitingPointerInput();
    // A tick's handler may disable the timer, which cancels the ticks still left.
    for (int i = 0; i < due && timer_.isActive(); ++i)
        tick();
}

void Timer::tick()
{
    ++ticks_;
    if (onTick_)
        onTick_();
}

} // namespace platform
