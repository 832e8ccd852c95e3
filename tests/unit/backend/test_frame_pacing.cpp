// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend/frame_pacing.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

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
    int x = 0, updates = 0;
    runFor(span, [&] {
        w.update(QRect(x++ % 200, 10, 1, 1));
        ++updates;
    });
    const int frames = int(span / frame);
    EXPECT_LE(w.paints, frames + 2);
    // Paced, not stalled: on a loaded machine the loop itself runs less often.
    EXPECT_GE(w.paints, std::min(3, updates));
}

// How far past a frame's end the loop runs before the test looks: more than
// the frame's timer gains by being set in whole milliseconds. The loop's last
// look runs whatever fell due by then, however late the machine woke this
// thread: the frame due has gone out, on any machine, loaded or not.
constexpr auto kPastFrameEnd = 5ms;

TEST_F(FramePacing, TheLastChangeIsPaintedWithinAFrame)
{
    const auto frame = platform::frameInterval(&w);
    runFor(50ms, [&] { w.update(QRect(5, 5, 1, 1)); });
    // The last change, with none after it: the frame that takes it ends a
    // frame after the last one went out at most, not a second frame later
    // and not only with the next change.
    const QRect last(150, 50, 3, 3);
    w.painted = QRegion();
    w.update(last);
    runFor(std::chrono::ceil<std::chrono::milliseconds>(frame) + kPastFrameEnd);
    EXPECT_TRUE(w.painted.contains(last.center()));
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
    const auto frame = platform::frameInterval(&w);
    QElapsedTimer sinceFirst;
    w.update(QRect(0, 0, 1, 1));
    QApplication::processEvents(); // the first change: at once
    sinceFirst.start();
    ASSERT_EQ(w.paints, 1);
    w.repaint(QRect(40, 40, 2, 2));
    // Unless the machine stalled this thread for a whole frame just now.
    if (std::chrono::nanoseconds(sinceFirst.nsecsElapsed()) < frame) {
        EXPECT_EQ(w.paints, 1);
    }
    runFor(std::chrono::duration_cast<std::chrono::milliseconds>(frame) + kPastFrameEnd);
    EXPECT_EQ(w.paints, 2);
    EXPECT_TRUE(w.painted.contains(QPoint(41, 41)));
}

// Work handed to the frame's end: refused after a pause (it is to be done
// at once), taken right after a frame went out and while a frame is held,
// and then run before that frame's paint, once, unless its context is gone.
TEST_F(FramePacing, WorkWaitsForTheFrameEndOnlyWhenAFrameWentOutWithinOne)
{
    const auto frame = platform::frameInterval(&w);
    runFor(std::chrono::duration_cast<std::chrono::milliseconds>(frame * 2));
    int ran = 0;
    int paintsWhenRun = -1;
    auto work = [&] {
        ++ran;
        paintsWhenRun = w.paints;
        w.update(QRect(60, 60, 2, 2));
    };
    QObject context;
    EXPECT_FALSE(platform::deferToFrameEnd(&w, &context, work)) << "after a pause";
    EXPECT_EQ(ran, 0);

    w.update(QRect(0, 0, 1, 1));
    QApplication::processEvents(); // the first change: at once
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    ASSERT_EQ(w.paints, 1);
    const bool taken = platform::deferToFrameEnd(&w, &context, work);
    if (std::chrono::nanoseconds(sinceFirst.nsecsElapsed()) < frame) {
        EXPECT_TRUE(taken) << "a frame went out just now";
    }
    ASSERT_TRUE(taken || ran == 0);
    if (!taken)
        GTEST_SKIP() << "this thread stalled for a whole frame";
    auto *gone = new QObject;
    EXPECT_TRUE(platform::deferToFrameEnd(&w, gone, [&] { ran += 100; })) << "a frame is held";
    delete gone;
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(w.paints, 1);
    runFor(std::chrono::duration_cast<std::chrono::milliseconds>(frame) + kPastFrameEnd);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(paintsWhenRun, 1) << "the work runs before the frame's paint";
    EXPECT_TRUE(w.painted.contains(QPoint(61, 61))) << "what it drew went out with the frame";
    EXPECT_EQ(w.paints, 2);
}
