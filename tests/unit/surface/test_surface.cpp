// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry of the drawing surface: units, lines, boxes, circles, dots and
// Point, read back pixel by pixel. Line styles and widths are in
// test_surface_styles.cpp.

#include "unit/surface/surface_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <queue>

using namespace testing_surface;

// --- Units ------------------------------------------------------------------

TEST(SurfaceUnits, TwipsAreFifteenPerPixelAt96Dpi)
{
    // A twip is 1/1440 of an inch, so at 96 dots per inch a pixel is 1440 / 96 = 15 twips. The
    // twips cases below depend on this factor.
    EXPECT_EQ(Surface::twipsPerPixel(), 15.0);
}

struct UnitCase
{
    Unit unit;
    float x, y;
    Pixel expected;
};

class SurfaceUnitTest : public ::testing::TestWithParam<UnitCase>
{
};

TEST_P(SurfaceUnitTest, PSetLandsOnThePixelThatHoldsThePosition)
{
    const UnitCase c = GetParam();
    auto s = makeSurface(40, 40, c.unit);
    s->PSet(c.x, c.y, kRed);
    // Comparing the whole set also proves that no neighbouring pixel was painted.
    EXPECT_EQ(pixelsOf(s->Image(), kRed), Pixels{c.expected});
    EXPECT_EQ(s->Point(c.x, c.y), std::int64_t(kRed));
}

// Positions are rounded down to a pixel, not to the nearest one: 14.9 twips is 0.99 of a pixel and
// lands on 0, and 584.99 / 15 = 38.999 lands on 38. The same holds in pixels, where 10.7 lands on
// 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurfaceUnitTest,
    ::testing::Values(UnitCase{Unit::Twips, 150, 300, {10, 20}},
                      UnitCase{Unit::Twips, 14.9f, 0, {0, 0}},
                      UnitCase{Unit::Twips, 15, 29.9f, {1, 1}},
                      UnitCase{Unit::Twips, 584.99f, 0, {38, 0}},
                      UnitCase{Unit::Pixels, 10, 20, {10, 20}},
                      UnitCase{Unit::Pixels, 10.7f, 20.2f, {10, 20}},
                      UnitCase{Unit::Pixels, 39, 39, {39, 39}}));

// --- Lines ------------------------------------------------------------------

struct LineCase
{
    int x1, y1, x2, y2;
};

class SurfaceLineTest : public ::testing::TestWithParam<LineCase>
{
};

// A one-pixel line covers both ends and exactly one pixel per step along its
// longer axis, never leaving the segment by half a pixel or more.
TEST_P(SurfaceLineTest, OnePixelLineCoversBothEndsAndOnePixelPerStep)
{
    const LineCase c = GetParam();
    auto s = makeSurface(40, 40);
    s->Line(c.x1, c.y1, c.x2, c.y2, kRed);
    const Pixels got = pixelsOf(s->Image(), kRed);
    EXPECT_TRUE(got.count({c.x1, c.y1}));
    EXPECT_TRUE(got.count({c.x2, c.y2}));
    const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // From (3, 30) to (33, 12) the longer axis has 30 steps, so 31 pixels are expected. A line
    // whose ends coincide has 0 steps and still draws one pixel.
    EXPECT_EQ(int(got.size()), steps + 1);
    const double len = std::hypot(dx, dy);
    for (const Pixel &p : got) {
        // The cross product of the line's direction and the offset from its start, divided by the
        // length, is the distance at right angles to the line. A zero length is handled first
        // because it would give 0 / 0.
        const double dist =
            len == 0 ? 0 : std::abs((p.first - c.x1) * dy - (p.second - c.y1) * dx) / len;
        EXPECT_LT(dist, 0.75) << p.first << "," << p.second;
    }
    EXPECT_EQ(s->CurrentX(), float(c.x2));
    EXPECT_EQ(s->CurrentY(), float(c.y2));
}

// Covers both directions along a row, a column, the exact diagonal, a shallow and a steep slope,
// and a single point.
INSTANTIATE_TEST_SUITE_P(Cases, SurfaceLineTest,
                         ::testing::Values(LineCase{2, 5, 30, 5}, LineCase{30, 5, 2, 5},
                                           LineCase{7, 1, 7, 38}, LineCase{0, 0, 39, 39},
                                           LineCase{3, 30, 33, 12}, LineCase{20, 2, 25, 37},
                                           LineCase{9, 9, 9, 9}));

TEST(SurfaceLine, CurrentPointFormStartsWhereTheLastOperationLeftOff)
{
    auto s = makeSurface(40, 40);
    s->setCurrentX(5);
    s->setCurrentY(6);
    // Starts at the current point (5, 6) and moves it to (15, 6), which is where the next call
    // begins.
    s->LineTo(15, 6, kRed);
    s->LineTo(15, 16, kBlue);
    // (15, 6) is drawn over by the second segment.
    EXPECT_EQ(rowText(s->Image(), 6, 4, 16, kRed), ".##########..");
    EXPECT_EQ(pixelsOf(s->Image(), kBlue).size(), 11u); // (15,6) drawn over
    EXPECT_TRUE(pixelsOf(s->Image(), kBlue).count({15, 6}));
    // A circle leaves the current point at its centre, so the next line runs up column 30 from y =
    // 30 to y = 20. The pixel read at (30, 25) is 5 away from the centre, beyond the radius of 3,
    // so its red comes from the line.
    s->Circle(30, 30, 3);
    s->LineTo(30, 20, kRed);
    EXPECT_EQ(s->Point(30, 25), std::int64_t(kRed));
}

TEST(SurfaceLine, DefaultColourIsForeColor)
{
    auto s = makeSurface(20, 20);
    s->setForeColor(kGreen);
    // No colour is passed, so ForeColor applies; x from 1 to 10 inclusive makes 10 pixels.
    s->Line(1, 1, 10, 1);
    EXPECT_EQ(pixelsOf(s->Image(), kGreen).size(), 10u);
}

// --- Boxes ------------------------------------------------------------------

struct BoxCase
{
    int x1, y1, x2, y2;
};

class SurfaceBoxTest : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(SurfaceBoxTest, BoxFramesExactlyItsCornerPixels)
{
    const BoxCase c = GetParam();
    // The corners may come in any order, but framePixels and boxPixels loop upwards and would
    // return nothing for reversed ones.
    const int l = std::min(c.x1, c.x2), r = std::max(c.x1, c.x2);
    const int t = std::min(c.y1, c.y2), b = std::max(c.y1, c.y2);
    auto s = makeSurface(40, 40);
    // Style 1 leaves the inside unpainted. inked() counts every pixel that is not white, so any
    // fill would break the comparison.
    s->setFillStyle(1);
    s->Line(c.x1, c.y1, c.x2, c.y2, kRed, Mode::Box);
    EXPECT_EQ(inked(s->Image()), framePixels(l, t, r, b));
    // The current point is the second corner as given, not the bottom right one: for (20, 30) to
    // (3, 4) it ends at (3, 4).
    EXPECT_EQ(s->CurrentX(), float(c.x2));
    EXPECT_EQ(s->CurrentY(), float(c.y2));
}

TEST_P(SurfaceBoxTest, SolidFillStyleFillsTheInsideWithFillColor)
{
    const BoxCase c = GetParam();
    const int l = std::min(c.x1, c.x2), r = std::max(c.x1, c.x2);
    const int t = std::min(c.y1, c.y2), b = std::max(c.y1, c.y2);
    auto s = makeSurface(40, 40);
    s->setFillStyle(0);
    s->setFillColor(kBlue);
    s->Line(c.x1, c.y1, c.x2, c.y2, kRed, Mode::Box);
    EXPECT_EQ(pixelsOf(s->Image(), kRed), framePixels(l, t, r, b));
    // A box too thin for an inside gives an empty set here: corners 5 and 6 shrink to 6 and 5, so
    // the loops never run and no blue is expected.
    Pixels inside = boxPixels(l + 1, t + 1, r - 1, b - 1);
    EXPECT_EQ(pixelsOf(s->Image(), kBlue), inside);
}

TEST_P(SurfaceBoxTest, FilledBoxCoversExactlyItsPixelsInTheLineColour)
{
    const BoxCase c = GetParam();
    auto s = makeSurface(40, 40);
    // The inside must be painted even with fill style 1, because FilledBox fills with the line
    // colour whatever the fill style is.
    s->setFillStyle(1);
    s->Line(c.x1, c.y1, c.x2, c.y2, kRed, Mode::FilledBox);
    EXPECT_EQ(inked(s->Image()), boxPixels(std::min(c.x1, c.x2), std::min(c.y1, c.y2),
                                           std::max(c.x1, c.x2), std::max(c.y1, c.y2)));
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfaceBoxTest,
                         ::testing::Values(BoxCase{3, 4, 20, 30}, BoxCase{20, 30, 3, 4},
                                           BoxCase{20, 4, 3, 30}, BoxCase{5, 5, 5, 5},
                                           BoxCase{5, 5, 6, 6}, BoxCase{0, 10, 39, 10},
                                           BoxCase{0, 0, 39, 39}));

// The selection's frame and cut-out: a box from (x, y) to (x + w - 1,
// y + h - 1) covers w x h pixels.
TEST(SurfaceBox, SelectionRectangleCoversWidthTimesHeightPixels)
{
    // The far corner is included, hence the - 1: x runs from 7 to 19 and y from 9 to 13, giving 13
    // x 5 = 65 pixels.
    const float selX = 7, selY = 9, selW = 13, selH = 5;
    auto s = makeSurface(40, 40);
    s->Line(selX, selY, selX + selW - 1, selY + selH - 1, kRed, Mode::FilledBox);
    const Pixels got = inked(s->Image());
    EXPECT_EQ(got.size(), std::size_t(selW * selH));
    EXPECT_EQ(bounds(got), QRect(7, 9, 13, 5));
}

// --- Circles ----------------------------------------------------------------

// 8-connected: every pixel can be reached from any other through neighbours.
static bool connected(const Pixels &pixels)
{
    // Taking the first element of an empty set would be undefined, so the empty case returns
    // early.
    if (pixels.empty())
        return true;
    Pixels seen{*pixels.begin()};
    std::queue<Pixel> todo;
    todo.push(*pixels.begin());
    while (!todo.empty()) {
        const Pixel p = todo.front();
        todo.pop();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const Pixel q{p.first + dx, p.second + dy};
                // insert reports true only the first time a pixel is added, so each one is queued
                // once and the search ends.
                if (pixels.count(q) && seen.insert(q).second)
                    todo.push(q);
            }
    }
    // seen only ever holds members of pixels, so equal sizes mean that every pixel was reached.
    return seen.size() == pixels.size();
}

class SurfaceCircleTest : public ::testing::TestWithParam<double>
{
};

TEST_P(SurfaceCircleTest, OutlineIsAClosedRingAtTheRadius)
{
    const double r = GetParam();
    auto s = makeSurface(80, 80);
    s->setFillStyle(1);
    s->Circle(40, 40, float(r), kRed);
    const Pixels got = inked(s->Image());
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(connected(got));
    // lround takes halves away from zero, so a radius of 4.5 is looked for 5 pixels from the
    // centre and 13.3 at 13.
    const int ri = int(std::lround(r));
    for (const Pixel &p : {Pixel{40 + ri, 40}, Pixel{40 - ri, 40}, Pixel{40, 40 + ri},
                           Pixel{40, 40 - ri}})
        EXPECT_TRUE(got.count(p)) << p.first << "," << p.second;
    // With the centre at 40, the mirror image of x is 80 - x: a pixel at 47 needs a partner at 33.
    for (const Pixel &p : got) {
        const double d = std::hypot(p.first - 40, p.second - 40);
        EXPECT_LT(std::abs(d - r), 1.0) << p.first << "," << p.second;
        // Symmetric about both axes.
        EXPECT_TRUE(got.count({80 - p.first, p.second}));
        EXPECT_TRUE(got.count({p.first, 80 - p.second}));
    }
    EXPECT_EQ(s->CurrentX(), 40.f);
    EXPECT_EQ(s->CurrentY(), 40.f);
    // Hollow: the centre keeps the background.
    if (r >= 2) {
        EXPECT_EQ(s->Point(40, 40), std::int64_t(kWhite));
    }
}

INSTANTIATE_TEST_SUITE_P(Radii, SurfaceCircleTest,
                         ::testing::Values(1.0, 2.0, 3.0, 4.5, 7.0, 10.0, 13.3, 25.0, 38.0));

TEST(SurfaceCircle, SolidFillStyleFillsTheDiscWithFillColor)
{
    auto s = makeSurface(60, 60);
    s->setFillStyle(0);
    s->setFillColor(kBlue);
    s->Circle(30, 30, 10, kRed);
    const Pixels fill = pixelsOf(s->Image(), kBlue);
    const Pixels outline = pixelsOf(s->Image(), kRed);
    EXPECT_TRUE(fill.count({30, 30}));
    for (const Pixel &p : fill)
        EXPECT_LE(std::hypot(p.first - 30, p.second - 30), 10.0);
    // Everything within the outline is filled: nothing white inside.
    for (int y = 21; y <= 39; ++y)
        for (int x = 21; x <= 39; ++x)
            if (std::hypot(x - 30, y - 30) < 9) {
                // The outline may take pixels a little nearer than its radius of 10, so only those
                // closer than 9 must be blue. The loops from 21 to 39 reach 9 each way and cover
                // all of them.
                EXPECT_TRUE(fill.count({x, y})) << x << "," << y;
            }
    EXPECT_FALSE(outline.empty());
}

TEST(SurfaceCircle, RadiusIsInTheSurfaceUnit)
{
    auto s = makeSurface(60, 60, Unit::Twips);
    s->Circle(30 * 15, 30 * 15, 10 * 15, kRed);
    // The centre is at pixel 30 and the radius is 150 / 15 = 10 pixels, so the ring spans 20 to 40
    // inclusive, 21 pixels each way.
    EXPECT_EQ(bounds(inked(s->Image())), QRect(20, 20, 21, 21));
    // The current point is kept in the surface's unit: 450 twips, not pixel 30.
    EXPECT_EQ(s->CurrentX(), 450.f);
}

struct WideCircleCase
{
    int style;
    int width;
    // Both ends are inclusive, so outerMost - innerMost + 1 equals the width.
    int innerMost, outerMost; // distance range along an axis
};

class SurfaceWideCircleTest : public ::testing::TestWithParam<WideCircleCase>
{
};

// A wide outline is `width` pixels thick: centred on the radius, or inside
// it with the inside-solid style.
TEST_P(SurfaceWideCircleTest, WideOutlineThickness)
{
    const WideCircleCase c = GetParam();
    auto s = makeSurface(80, 80);
    s->setDrawStyle(c.style);
    s->setDrawWidth(c.width);
    s->Circle(40, 40, 20, kRed);
    // Character n of the row stands for distance n from the centre, so a mismatch shows directly
    // where the outline is too thick or misplaced.
    std::string expected;
    for (int x = 40; x <= 70; ++x)
        expected += (x - 40 >= c.innerMost && x - 40 <= c.outerMost) ? '#' : '.';
    EXPECT_EQ(rowText(s->Image(), 40, 40, 70, kRed), expected);
}

// An even width cannot be centred exactly, and the extra pixel goes inwards: width 4 at radius 20
// covers 18 to 21. With style 6 the outer edge stays on the radius, giving 17 to 20.
INSTANTIATE_TEST_SUITE_P(Cases, SurfaceWideCircleTest,
                         ::testing::Values(WideCircleCase{0, 1, 20, 20},
                                           WideCircleCase{0, 3, 19, 21},
                                           WideCircleCase{0, 4, 18, 21},
                                           WideCircleCase{6, 4, 17, 20},
                                           WideCircleCase{6, 1, 20, 20},
                                           WideCircleCase{1, 3, 19, 21}));

// --- Dots ---------------------------------------------------------------------

class SurfacePSetTest : public ::testing::TestWithParam<int>
{
};

TEST_P(SurfacePSetTest, DotIsDrawWidthPixelsAcross)
{
    const int w = GetParam();
    auto s = makeSurface(60, 60);
    s->setDrawWidth(w);
    s->PSet(30, 30, kRed);
    const Pixels got = pixelsOf(s->Image(), kRed);
    EXPECT_TRUE(got.count({30, 30}));
    const QRect b = bounds(got);
    EXPECT_EQ(b.width(), w);
    EXPECT_EQ(b.height(), w);
    // The rows and columns through the dot's own pixel are w across.
    int across = 0, down = 0;
    for (const Pixel &p : got) {
        // The comparison adds 1 or 0, counting the dot's pixels in row 30. The bounding box alone
        // would not notice a gap there.
        across += p.second == 30;
        down += p.first == 30;
    }
    EXPECT_EQ(across, w);
    EXPECT_EQ(down, w);
    // The division drops the remainder: width 4 gives 3 / 2 = 1, so the dot's bounds must contain
    // (29, 29).
    EXPECT_TRUE(b.contains(30 - (w - 1) / 2, 30 - (w - 1) / 2));
    EXPECT_EQ(s->CurrentX(), 30.f);
}

INSTANTIATE_TEST_SUITE_P(Widths, SurfacePSetTest, ::testing::Values(1, 2, 3, 4, 5, 8, 15));

TEST(SurfacePSet, UsesForeColorUnlessGivenOne)
{
    auto s = makeSurface(10, 10);
    s->setForeColor(kGreen);
    s->PSet(2, 2);
    s->PSet(4, 4, kBlue);
    EXPECT_EQ(s->Point(2, 2), std::int64_t(kGreen));
    EXPECT_EQ(s->Point(4, 4), std::int64_t(kBlue));
}

// --- Point --------------------------------------------------------------------

struct PointCase
{
    Unit unit;
    float x, y;
};

class SurfacePointOutsideTest : public ::testing::TestWithParam<PointCase>
{
};

TEST_P(SurfacePointOutsideTest, OutsideTheSurfaceIsMinusOne)
{
    const PointCase c = GetParam();
    auto s = makeSurface(20, 10, c.unit);
    EXPECT_EQ(s->Point(c.x, c.y), -1);
}

// A 20 x 10 pixel surface measures 300 x 150 twips, so 300 and 150 are the first positions beyond
// it. -0.5 must count as outside, though cutting off its fraction would give pixel 0. NaN and
// infinity have no integer value, so they must be caught before any conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurfacePointOutsideTest,
    ::testing::Values(PointCase{Unit::Pixels, -1, 0}, PointCase{Unit::Pixels, 0, -0.5f},
                      PointCase{Unit::Pixels, 20, 0}, PointCase{Unit::Pixels, 0, 10},
                      PointCase{Unit::Twips, -1, 0}, PointCase{Unit::Twips, 300, 0},
                      PointCase{Unit::Twips, 0, 150}, PointCase{Unit::Twips, 1e9f, 1e9f},
                      PointCase{Unit::Twips, -1e9f, 5},
                      PointCase{Unit::Pixels, std::numeric_limits<float>::quiet_NaN(), 1},
                      PointCase{Unit::Pixels, std::numeric_limits<float>::infinity(), 1}));

TEST(SurfacePoint, InsideIsTheColourShown)
{
    auto s = makeSurface(20, 10, Unit::Twips);
    EXPECT_EQ(s->Point(0, 0), std::int64_t(kWhite));
    // 299 / 15 and 149 / 15 round down to 19 and 9, the last pixel of the surface.
    EXPECT_EQ(s->Point(299, 149), std::int64_t(kWhite));
    s->setAutoRedraw(false);
    // With auto redraw off, the dot at 30 twips fills pixel 2, which spans 30 up to but not
    // including 45, so reading at 44 finds the same pixel.
    s->PSet(30, 30, kRed);
    EXPECT_EQ(s->Point(44, 44), std::int64_t(kRed)); // what is on the screen
}
