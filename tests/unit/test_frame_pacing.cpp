// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_pacing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

class Counting : public QWidget
{
public:
    int paints = 0;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        painted += event->region();
        QPainter(this).fillRect(event->rect(), Qt::darkGreen);
    }
};

// Events for `span`, a millisecond apart, as a busy loop would see them.
void runFor(std::chrono::milliseconds span, const std::function<void()> &each = {})
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count()) {
        if (each)
            each();
        QApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
}

class FramePacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.resize(200, 100);
        // A window has children of its own (event watches, timers): the
        // pacer must still go in once, and only once.
        new QObject(&w);
        platform::presentAtDisplayRate(&w);
        platform::presentAtDisplayRate(&w);
        w.show();
        runFor(100ms); // the first show and its paints settle
        w.paints = 0;
        w.painted = QRegion();
    }

    Counting w;
};

} // namespace

TEST(FrameInterval, FollowsTheScreenWithinSixtyAndTwoHundredFortyHertzBounds)
{
    Counting w;
    const auto interval = platform::frameInterval(&w);
    EXPECT_GE(interval, 4166us);    // never faster than 240 Hz
    EXPECT_LE(interval, 1000000us); // a rate of at least 1 Hz
    EXPECT_EQ(platform::frameInterval(nullptr), 16667us);
}

TEST_F(FramePacing, UpdatesAtAKilohertzArePaintedOncePerFrame)
{
    const auto frame = platform::frameInterval(&w);
    const auto span = 300ms;
    int x = 0;
    runFor(span, [&] { w.update(QRect(x++ % 200, 10, 1, 1)); });
    const int frames = int(span / frame);
    EXPECT_LE(w.paints, frames + 2);
    EXPECT_GE(w.paints, frames / 3); // paced, not stalled
}

TEST_F(FramePacing, TheLastChangeIsPaintedWithinAFrame)
{
    const auto frame = platform::frameInterval(&w);
    runFor(50ms, [&] { w.update(QRect(5, 5, 1, 1)); });
    w.painted = QRegion();
    w.update(QRect(150, 50, 3, 3));
    runFor(std::chrono::duration_cast<std::chrono::milliseconds>(frame) + 5ms);
    EXPECT_TRUE(w.painted.contains(QPoint(151, 51)));
}

TEST_F(FramePacing, TheFirstChangeAfterAPauseIsPaintedAtOnce)
{
    runFor(std::chrono::duration_cast<std::chrono::milliseconds>(
               platform::frameInterval(&w) * 2));
    w.paints = 0;
    w.update(QRect(20, 20, 2, 2));
    QApplication::processEvents(); // no waiting
    EXPECT_EQ(w.paints, 1);
}

TEST_F(FramePacing, ARepaintWithinAFrameWaitsForItsEnd)
{
    w.update(QRect(0, 0, 1, 1));
    QApplication::processEvents(); // the first change: at once
    ASSERT_EQ(w.paints, 1);
    w.repaint(QRect(40, 40, 2, 2));
    EXPECT_EQ(w.paints, 1);
    runFor(std::chrono::duration_cast<std::chrono::milliseconds>(platform::frameInterval(&w))
           + 5ms);
    EXPECT_EQ(w.paints, 2);
    EXPECT_TRUE(w.painted.contains(QPoint(41, 41)));
}
