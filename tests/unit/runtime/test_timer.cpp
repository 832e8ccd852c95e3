// SPDX-License-Identifier: GPL-3.0-or-later
// The window timer: a late wakeup runs the ticks that were due, within the
// limit set, and never one more than was due.

#include "platform/runtime/timer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Blocks the thread past several intervals, then lets the timer fire once.
int ticksAfterLateWakeup(int catchUp, int lateMs)
{
    int ticks = 0;
    platform::Timer timer(nullptr, 1, false, [&] { ++ticks; });
    timer.setCatchUp(catchUp);
    timer.setEnabled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
    while (ticks == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return ticks;
}

} // namespace

TEST(Timer, LateWakeupRunsTheDueTicksUpToTheLimit)
{
    EXPECT_EQ(ticksAfterLateWakeup(4, 20), 4);
    EXPECT_EQ(ticksAfterLateWakeup(1, 20), 1);
}

TEST(Timer, AHandlerThatStopsTheTimerEndsTheCatchUp)
{
    int ticks = 0;
    platform::Timer *self = nullptr;
    platform::Timer timer(nullptr, 1, false, [&] {
        ++ticks;
        self->setEnabled(false);
    });
    self = &timer;
    timer.setCatchUp(4);
    timer.setEnabled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (ticks == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(ticks, 1);
}

TEST(Timer, ExplicitTickRunsTheHandlerOnce)
{
    int ticks = 0;
    platform::Timer timer(nullptr, 1, false, [&] { ++ticks; });
    timer.tick();
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
}
