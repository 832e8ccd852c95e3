// SPDX-License-Identifier: GPL-3.0-or-later
// When a layer's frames go out: the first change after a pause at once, the
// rest at most once per display frame, a frame that could not go out a
// frame later without a new change, none once stopped.

#include "platform/backend/frame_pacing.h"
#include "platform/host/layer_pacer.h"
#include "support/event_loop.h"

#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;
using platform::host::LayerPacer;

namespace {

// How far past a frame's end the loop runs before the test looks: more than
// the frame's timer gains by being set in whole milliseconds. The loop's last
// look runs whatever fell due by then, however late the machine woke this
// thread: the frame due has gone out, on any machine, loaded or not.
constexpr auto kPastFrameEnd = 5ms;

// Events for at least `span`.
void runAtLeast(std::chrono::nanoseconds span)
{
    runFor(std::chrono::ceil<std::chrono::milliseconds>(span));
}

// A layer as the pacer sees it: each frame it presents goes out, or, while
// it has no buffer, asks for the next frame.
class LayerPacerTest : public ::testing::Test {
protected:
    void present()
    {
        if (!hasBuffer) {
            ++retries;
            pacer.retry();
            return;
        }
        pacer.presented();
        shown.push_back(std::chrono::nanoseconds(clock.nsecsElapsed()));
    }

    void SetUp() override { clock.start(); }

    std::chrono::nanoseconds frame() const { return platform::frameInterval(&host); }

    QWidget host;
    QElapsedTimer clock;
    bool hasBuffer = true;
    int retries = 0;
    std::vector<std::chrono::nanoseconds> shown;
    LayerPacer pacer{&host, [this] { present(); }};
};

} // namespace

TEST_F(LayerPacerTest, TheFirstChangeGoesOutAtOnce)
{
    pacer.schedule();
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(LayerPacerTest, ChangesAtAKilohertzGoOutOncePerFrame)
{
    const auto span = 300ms;
    runFor(span, [&] { pacer.schedule(); });
    ASSERT_GE(shown.size(), 3u); // paced, not stalled
    EXPECT_LE(shown.size(), std::size_t(span / frame()) + 2);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i] - shown[i - 1], frame() - 1ms) << "frame " << i;
}

TEST_F(LayerPacerTest, AChangeWithinAFrameWaitsForItsEnd)
{
    pacer.schedule();
    pacer.schedule();
    // Unless the machine stalled this thread for a whole frame just now.
    if (shown.front() + frame() > std::chrono::nanoseconds(clock.nsecsElapsed())) {
        EXPECT_EQ(shown.size(), 1u);
    }
    runAtLeast(frame() + kPastFrameEnd);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GE(shown[1] - shown[0], frame() - 1ms);
}

TEST_F(LayerPacerTest, AFrameThatCannotGoOutIsTriedAgainAFrameLater)
{
    hasBuffer = false;
    pacer.schedule();
    EXPECT_EQ(retries, 1);
    hasBuffer = true;
    const auto asked = std::chrono::nanoseconds(clock.nsecsElapsed());
    pacer.schedule(); // the retry is already timed: not at once
    EXPECT_TRUE(shown.empty());
    runAtLeast(frame() + kPastFrameEnd);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(retries, 1);
    EXPECT_GE(shown[0] - asked, frame() - 1ms);
}

TEST_F(LayerPacerTest, AStoppedFrameDoesNotGoOut)
{
    pacer.schedule();
    pacer.schedule();
    pacer.stop();
    runAtLeast(2 * frame() + kPastFrameEnd);
    EXPECT_EQ(shown.size(), 1u);
}
