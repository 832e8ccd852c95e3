/*
 * Calls a handler on each timeout of a QTimer, whose active state doubles as the enabled flag.
 */
#include "platform/timer.h"

namespace platform {

Timer::Timer(QObject *parent, int interval, bool enabled, std::function<void()> onTick)
    : QObject(parent)
    , onTick_(std::move(onTick))
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    setEnabled(enabled);
}

void Timer::setEnabled(bool on)
{
    // start() on a running QTimer would begin its interval again.
    if (on && !timer_.isActive())
        timer_.start();
    else if (!on && timer_.isActive())
        timer_.stop();
}

void Timer::tick()
{
    if (onTick_)
        onTick_();
}

} // namespace platform
