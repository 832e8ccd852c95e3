// SPDX-License-Identifier: GPL-3.0-or-later
// What of a layer's buffer is drawn anew before it is shown again: every
// change since, nothing lost, each frame's changes apart so that a rubber
// band's few hundred edges are copied as they are and not as their
// bounding box.

#include "platform/host/stale_area.h"

#include <QRegion>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::host::StaleArea;
using platform::host::widenToColumns;

namespace {

const QRect kScreen(0, 0, 3840, 2160);

long long areaOf(const QRegion &region)
{
    long long a = 0;
    for (const QRect &r : region)
        a += qint64(r.width()) * r.height();
    return a;
}

long long areaOf(const std::vector<QRegion> &parts)
{
    long long a = 0;
    for (const QRegion &part : parts)
        a += areaOf(part);
    return a;
}

// A one-pixel rectangle outline, as the rubber band draws it.
QRegion outline(const QRect &r)
{
    return QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1)));
}

// One frame of a rubber band: its outline at `moves` places of the corner,
// each one leaving the last.
QRegion bandFrame(const QPoint &origin, const QPoint &corner, int moves)
{
    QRegion frame;
    for (int i = 0; i < moves; ++i)
        frame += outline(QRect(origin, corner + QPoint(7 * i, 3 * i)));
    return frame;
}

struct Case
{
    std::string name;
    bool startWhole;         // a new buffer: all of it
    bool clearFirst;         // drawn once since
    std::vector<QRegion> added;
    std::vector<QRegion> parts; // what is to be drawn, in order
};

class StaleAreaCases : public ::testing::TestWithParam<Case> {};

TEST_P(StaleAreaCases, DrawsEveryChangeOnce)
{
    const Case &c = GetParam();
    StaleArea stale;
    if (c.startWhole)
        stale.setAll(kScreen);
    if (c.clearFirst)
        stale.clear();
    for (const QRegion &r : c.added)
        stale.add(r);
    EXPECT_EQ(stale.parts(), c.parts);
    EXPECT_EQ(stale.isEmpty(), c.parts.empty());
    QRegion all;
    for (const QRegion &p : c.parts)
        all += p;
    EXPECT_EQ(stale.united(), all);
}

const QRegion kA(QRect(10, 10, 40, 30));
const QRegion kB(QRect(30, 20, 100, 5));

std::vector<QRegion> smallFrames(int n)
{
    std::vector<QRegion> frames;
    for (int i = 0; i < n; ++i)
        frames.push_back(QRegion(QRect(20 * i, 5 * i, 10, 10)));
    return frames;
}

QRegion unionOf(const std::vector<QRegion> &regions)
{
    QRegion all;
    for (const QRegion &r : regions)
        all += r;
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, StaleAreaCases,
    ::testing::Values(
        Case{"nothing", false, false, {}, {}},
        Case{"emptyChange", false, false, {QRegion()}, {}},
        Case{"oneFrame", false, false, {kA}, {kA}},
        Case{"framesApart", false, false, {kA, kB}, {kA, kB}},
        Case{"newBuffer", true, false, {}, {QRegion(kScreen)}},
        Case{"newBufferTakesAll", true, false, {kA, kB}, {QRegion(kScreen)}},
        Case{"drawnSinceNew", true, true, {kA}, {kA}},
        Case{"eightFramesApart", false, false, smallFrames(8), smallFrames(8)},
        Case{"heldLongBecomesOne", false, false, smallFrames(9), {unionOf(smallFrames(9))}}),
    [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });

// Two frames of a rubber band at 4K, as a buffer gathers them while the
// compositor holds it: what is copied is their own pixels, not the half
// of the screen their bounding box covers, and every one of them.
TEST(StaleArea, RubberBandFramesCopyTheirOwnPixels)
{
    const QPoint origin(1728, 972);
    const QRegion first = bandFrame(origin, QPoint(2700, 1500), 16);
    const QRegion second = bandFrame(origin, QPoint(2812, 1548), 16);
    ASSERT_GT((first + second).rectCount(), 256); // too many to unite cheaply
    StaleArea stale;
    stale.add(first);
    stale.add(second);
    QRegion drawn;
    for (const QRegion &part : stale.parts())
        drawn += part;
    EXPECT_TRUE((first + second).subtracted(drawn).isEmpty());
    EXPECT_LE(areaOf(stale.parts()), areaOf(first) + areaOf(second));
    EXPECT_LT(areaOf(stale.parts()) * 4, areaOf((first + second).boundingRect()));
    // Where it is drawn only once, many rectangles may become their box:
    // still everything.
    EXPECT_TRUE((first + second).subtracted(stale.united()).isEmpty());
}

// The same pixels, whatever rectangles hold them.
bool samePixels(const QRegion &a, const QRegion &b)
{
    return a.subtracted(b).isEmpty() && b.subtracted(a).isEmpty();
}

struct Widening
{
    std::string name;
    QRect bounds;
    QRegion region;
    QRegion widened;
    int rects; // how many the widened region is drawn as
};

class WidenToColumns : public ::testing::TestWithParam<Widening> {};

TEST_P(WidenToColumns, CoversWholeColumnsInside)
{
    const Widening &c = GetParam();
    const QRegion out = widenToColumns(c.region, c.bounds);
    EXPECT_TRUE(samePixels(out, c.widened));
    EXPECT_EQ(out.rectCount(), c.rects);
    EXPECT_TRUE(c.region.intersected(c.bounds).subtracted(out).isEmpty());
    // As good a region as any other: a union with it holds the same pixels.
    EXPECT_TRUE(samePixels(QRegion(QRect(0, 0, 1, 1)) + out, out + QRect(0, 0, 1, 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Columns, WidenToColumns,
    ::testing::Values(
        Widening{"uprightEdge", kScreen, QRect(37, 100, 1, 600), QRect(32, 100, 16, 600), 1},
        Widening{"atTheLeft", kScreen, QRect(0, 5, 1, 1), QRect(0, 5, 16, 1), 1},
        Widening{"onAColumn", kScreen, QRect(32, 5, 16, 3), QRect(32, 5, 16, 3), 1},
        Widening{"acrossColumns", kScreen, QRect(15, 5, 2, 3), QRect(0, 5, 32, 3), 1},
        Widening{"atTheRightEdge", QRect(0, 0, 100, 50), QRect(99, 0, 1, 50),
                 QRect(96, 0, 4, 50), 1},
        Widening{"clippedToBounds", QRect(0, 0, 100, 50), QRect(90, 40, 30, 30),
                 QRect(80, 40, 20, 10), 1},
        Widening{"outside", QRect(0, 0, 100, 50), QRect(200, 0, 5, 5), QRegion(), 0},
        Widening{"nearEdgesMeet", kScreen, unionOf({QRect(3, 10, 1, 90), QRect(20, 10, 1, 90)}),
                 QRect(0, 10, 32, 90), 1},
        Widening{"farEdgesApart", kScreen, unionOf({QRect(3, 10, 1, 90), QRect(40, 10, 1, 90)}),
                 unionOf({QRect(0, 10, 16, 90), QRect(32, 10, 16, 90)}), 2},
        Widening{"horizontalLine", kScreen, QRect(5, 7, 996, 1), QRect(0, 7, 1008, 1), 1},
        Widening{"empty", kScreen, QRegion(), QRegion(), 0}),
    [](const ::testing::TestParamInfo<Widening> &info) { return info.param.name; });

// A frame of a rubber band: its upright edges at sixteen places a few
// pixels apart become a few columns, still every pixel of them.
TEST(WidenToColumns, RubberBandEdgesBecomeFewRectangles)
{
    const QRegion frame = bandFrame(QPoint(1728, 972), QPoint(2700, 1500), 16);
    const QRegion wide = widenToColumns(frame, kScreen);
    EXPECT_TRUE(frame.subtracted(wide).isEmpty());
    EXPECT_TRUE(kScreen.contains(wide.boundingRect()));
    QRegion united;
    united += wide; // as the layer gathers it
    united += QRect(0, 0, 1, 1);
    EXPECT_LT(united.rectCount() * 4, frame.rectCount());
}

} // namespace
