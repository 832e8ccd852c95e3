// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry of the drawing surface: units, lines, boxes, circles, dots,
// styles and widths, read back pixel by pixel.

#include "unit/surface_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <queue>

using namespace testing_surface;

// --- Units ------------------------------------------------------------------

TEST(SurfaceUnits, TwipsAreFifteenPerPixelAt96Dpi)
{
    // A twip is 1/1440 inch, so at 96 pixels to the inch one pixel is 1440 / 96 = 15 twips. The
    // twips cases below are worked out with this figure.
    EXPECT_EQ(Surface::twipsPerPixel(), 15.0);
}

// One position in the surface's unit and the pixel that must hold it, as column and row.
struct UnitCase
{
    Unit unit;
    float x, y;
    Pixel expected;
};

class SurfaceUnitTest : public ::testing::TestWithParam<UnitCase>
{
};

// Checks the dot twice: in the image, which is independent of the unit, and through Point, which
// has to convert the same position to the same pixel.
TEST_P(SurfaceUnitTest, PSetLandsOnThePixelThatHoldsThePosition)
{
    const UnitCase c = GetParam();
    // The size is in pixels whatever the unit: with twips, 40 pixels span positions 0 up to 600.
    auto s = makeSurface(40, 40, c.unit);
    s->PSet(c.x, c.y, kRed);
    // The whole set is compared, so a stray second pixel fails the test just as a missing one
    // does.
    EXPECT_EQ(pixelsOf(s->Image(), kRed), Pixels{c.expected});
    EXPECT_EQ(s->Point(c.x, c.y), std::int64_t(kRed));
}

// Positions are cut down to the pixel they fall in, not rounded: 14.9 / 15 = 0.99 is still pixel
// 0, 29.9 / 15 = 1.99 is pixel 1 and 584.99 / 15 = 38.999 is pixel 38. The same goes for fractions
// of a pixel, where 10.7 stays in column 10.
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
    // The longer axis sets the pixel count. From (3, 30) to (33, 12), dx is 30 and dy is -18, so
    // 30 steps make 31 pixels with both ends counted.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    EXPECT_EQ(int(got.size()), steps + 1);
    const double len = std::hypot(dx, dy);
    for (const Pixel &p : got) {
        // Distance from the pixel to the line through both ends: the cross product divided by the
        // length. The line from (9, 9) to itself has length 0 and would divide by zero, so its
        // distance is taken as 0.
        const double dist =
            len == 0 ? 0 : std::abs((p.first - c.x1) * dy - (p.second - c.y1) * dx) / len;
        EXPECT_LT(dist, 0.75) << p.first << "," << p.second;
    }
    // The current point ends at the second end as it was passed in, even if the line runs right to
    // left: (30, 5) to (2, 5) leaves it at x = 2.
    EXPECT_EQ(s->CurrentX(), float(c.x2));
    EXPECT_EQ(s->CurrentY(), float(c.y2));
}

// Both directions of a level line, an upright one, the full diagonal of the surface, a shallow and
// a steep slope, and a line whose ends are the same pixel.
INSTANTIATE_TEST_SUITE_P(Cases, SurfaceLineTest,
                         ::testing::Values(LineCase{2, 5, 30, 5}, LineCase{30, 5, 2, 5},
                                           LineCase{7, 1, 7, 38}, LineCase{0, 0, 39, 39},
                                           LineCase{3, 30, 33, 12}, LineCase{20, 2, 25, 37},
                                           LineCase{9, 9, 9, 9}));

TEST(SurfaceLine, CurrentPointFormStartsWhereTheLastOperationLeftOff)
{
    auto s = makeSurface(40, 40);
    // LineTo takes its start from the current point, so that is placed by hand before the first
    // segment.
    s->setCurrentX(5);
    s->setCurrentY(6);
    s->LineTo(15, 6, kRed);
    // Starts at (15, 6), where the red segment ended. Both segments include that pixel, so blue
    // has 11 pixels (rows 6 to 16) and red keeps 10 of its 11.
    s->LineTo(15, 16, kBlue);
    // (15, 6) is drawn over by the second segment.
    EXPECT_EQ(rowText(s->Image(), 6, 4, 16, kRed), ".##########..");
    EXPECT_EQ(pixelsOf(s->Image(), kBlue).size(), 11u); // (15,6) drawn over
    EXPECT_TRUE(pixelsOf(s->Image(), kBlue).count({15, 6}));
    // A circle leaves the current point at its centre, so the next LineTo runs from (30, 30) up to
    // (30, 20). Row 25 lies outside the radius of 3, so red there can come only from that line.
    s->Circle(30, 30, 3);
    s->LineTo(30, 20, kRed);
    EXPECT_EQ(s->Point(30, 25), std::int64_t(kRed));
}

TEST(SurfaceLine, DefaultColourIsForeColor)
{
    auto s = makeSurface(20, 20);
    s->setForeColor(kGreen);
    // No colour is passed, so the line takes the ForeColor set above. Columns 1 to 10 make 10
    // pixels.
    s->Line(1, 1, 10, 1);
    EXPECT_EQ(pixelsOf(s->Image(), kGreen).size(), 10u);
}

// --- Boxes ------------------------------------------------------------------

struct BoxCase
{
    // Two opposite corners in any order; both corner pixels belong to the box.
    int x1, y1, x2, y2;
};

class SurfaceBoxTest : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(SurfaceBoxTest, BoxFramesExactlyItsCornerPixels)
{
    const BoxCase c = GetParam();
    // The corners may come swapped on either axis, so the expected pixels are worked out from the
    // sorted edges while the call below gets them as given.
    const int l = std::min(c.x1, c.x2), r = std::max(c.x1, c.x2);
    const int t = std::min(c.y1, c.y2), b = std::max(c.y1, c.y2);
    auto s = makeSurface(40, 40);
    // Fill style 1 leaves the inside untouched, so whatever is inked must be the frame.
    s->setFillStyle(1);
    s->Line(c.x1, c.y1, c.x2, c.y2, kRed, Mode::Box);
    EXPECT_EQ(inked(s->Image()), framePixels(l, t, r, b));
    // The current point is the second corner as passed, not the bottom right one: a box from (20,
    // 30) to (3, 4) leaves it at (3, 4).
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
    // The fill stops one pixel short of the frame on each side. Boxes one or two pixels across
    // have no inside: for (5, 5) to (6, 6) the range runs from 6 to 5, and no blue pixel may
    // appear.
    Pixels inside = boxPixels(l + 1, t + 1, r - 1, b - 1);
    EXPECT_EQ(pixelsOf(s->Image(), kBlue), inside);
}

TEST_P(SurfaceBoxTest, FilledBoxCoversExactlyItsPixelsInTheLineColour)
{
    const BoxCase c = GetParam();
    auto s = makeSurface(40, 40);
    // The no-fill style must not matter here: a filled box is painted in the line colour whatever
    // the fill settings say.
    s->setFillStyle(1);
    s->Line(c.x1, c.y1, c.x2, c.y2, kRed, Mode::FilledBox);
    EXPECT_EQ(inked(s->Image()), boxPixels(std::min(c.x1, c.x2), std::min(c.y1, c.y2),
                                           std::max(c.x1, c.x2), std::max(c.y1, c.y2)));
}

// The same box from different corners, then the small and flat ones: a single pixel, two by two
// with no inside, one row across the full width, and a box on the surface's own edges.
INSTANTIATE_TEST_SUITE_P(Cases, SurfaceBoxTest,
                         ::testing::Values(BoxCase{3, 4, 20, 30}, BoxCase{20, 30, 3, 4},
                                           BoxCase{20, 4, 3, 30}, BoxCase{5, 5, 5, 5},
                                           BoxCase{5, 5, 6, 6}, BoxCase{0, 10, 39, 10},
                                           BoxCase{0, 0, 39, 39}));

// The selection's frame and cut-out: a box from (x, y) to (x + w - 1,
// y + h - 1) covers w x h pixels.
TEST(SurfaceBox, SelectionRectangleCoversWidthTimesHeightPixels)
{
    const float selX = 7, selY = 9, selW = 13, selH = 5;
    auto s = makeSurface(40, 40);
    // Both corners are included, hence the - 1: x runs from 7 to 19 and y from 9 to 13, which is
    // 13 x 5 = 65 pixels. Without it the box would be 14 x 6.
    s->Line(selX, selY, selX + selW - 1, selY + selH - 1, kRed, Mode::FilledBox);
    const Pixels got = inked(s->Image());
    EXPECT_EQ(got.size(), std::size_t(selW * selH));
    // With the count above this proves the box has no holes: 65 pixels within bounds of 13 x 5
    // must fill them.
    EXPECT_EQ(bounds(got), QRect(7, 9, 13, 5));
}

// --- Circles ----------------------------------------------------------------

// 8-connected: every pixel can be reached from any other through neighbours.
static bool connected(const Pixels &pixels)
{
    // An empty set counts as connected, so a caller that needs something drawn has to check for
    // that first.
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
                // The insert succeeds only the first time a pixel is met, so each one is queued
                // once and the search ends. The step (0, 0) gives p itself, which is already in
                // seen.
                if (pixels.count(q) && seen.insert(q).second)
                    todo.push(q);
            }
    }
    // The search never leaves the given pixels, so equal sizes mean that it reached all of them.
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
    // Without this a circle that draws nothing would pass the connected check, and the loop over
    // its pixels would have nothing to test.
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(connected(got));
    // The ring crosses the axes at the rounded radius, halves going away from zero: 4.5 gives 5
    // and 13.3 gives 13.
    const int ri = int(std::lround(r));
    for (const Pixel &p : {Pixel{40 + ri, 40}, Pixel{40 - ri, 40}, Pixel{40, 40 + ri},
                           Pixel{40, 40 - ri}})
        EXPECT_TRUE(got.count(p)) << p.first << "," << p.second;
    // Mirroring about the centre at 40 turns a coordinate v into 80 - v, so column 43 needs a
    // partner in column 37.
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

// Whole radii, a half and a fraction. The largest, 38, still fits the surface of 80: it reaches
// from 2 to 78.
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
    // Together the two loops pin the disc down without fixing its edge: no fill beyond 10 from the
    // centre, and nothing but fill nearer than 9. Pixels in between may belong to the outline or
    // to the fill.
    for (const Pixel &p : fill)
        EXPECT_LE(std::hypot(p.first - 30, p.second - 30), 10.0);
    // Everything within the outline is filled: nothing white inside.
    for (int y = 21; y <= 39; ++y)
        for (int x = 21; x <= 39; ++x)
            if (std::hypot(x - 30, y - 30) < 9) {
                EXPECT_TRUE(fill.count({x, y})) << x << "," << y;
            }
    EXPECT_FALSE(outline.empty());
}

TEST(SurfaceCircle, RadiusIsInTheSurfaceUnit)
{
    auto s = makeSurface(60, 60, Unit::Twips);
    s->Circle(30 * 15, 30 * 15, 10 * 15, kRed);
    // 450 twips is pixel 30 and 150 twips is 10 pixels, so the ring spans 20 to 40, which is 21
    // pixels each way.
    EXPECT_EQ(bounds(inked(s->Image())), QRect(20, 20, 21, 21));
    // The current point is kept in the surface's unit: 450 twips, not pixel 30.
    EXPECT_EQ(s->CurrentX(), 450.f);
}

struct WideCircleCase
{
    int style;
    int width;
    int innerMost, outerMost; // distance range along an axis
};

class SurfaceWideCircleTest : public ::testing::TestWithParam<WideCircleCase>
{
};

// A wide outline is `width` pixels thick: centred on the radius, or inside
// it with the inside-solid style.
TEST_P(SurfaceWideCircleTest, WideOutlineThickness)
{
    // Reads the centre row from the centre to the right, so the string's index is the distance
    // from the centre and the outline shows up as one run of '#'.
    const WideCircleCase c = GetParam();
    auto s = makeSurface(80, 80);
    s->setDrawStyle(c.style);
    s->setDrawWidth(c.width);
    s->Circle(40, 40, 20, kRed);
    std::string expected;
    for (int x = 40; x <= 70; ++x)
        expected += (x - 40 >= c.innerMost && x - 40 <= c.outerMost) ? '#' : '.';
    EXPECT_EQ(rowText(s->Image(), 40, 40, 70, kRed), expected);
}

// With radius 20, a width of 3 covers 19 to 21. A width of 4 cannot be centred and covers 18 to
// 21, with the extra pixel on the inner side. Style 6 keeps the outer edge at 20, so a width of 4
// covers 17 to 20. Style 1 at width 3 comes out like style 0: a wide outline is not dashed.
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
        // Each comparison adds 1 when true, so this counts the dot's pixels in row 30. The bounds
        // alone would not notice a gap or a row that falls short in the middle.
        across += p.second == 30;
        down += p.first == 30;
    }
    EXPECT_EQ(across, w);
    EXPECT_EQ(down, w);
    // How far the dot must reach up and left, in whole pixels: 1 for a width of 4, so to 29, and 7
    // for a width of 15, so to 23.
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

// Colours read back as values other than -1, which leaves -1 free to say that there is no pixel at
// the position.
TEST_P(SurfacePointOutsideTest, OutsideTheSurfaceIsMinusOne)
{
    const PointCase c = GetParam();
    // Width and height differ so that swapped axes would show: (0, 10) is outside this surface but
    // (10, 0) is inside.
    auto s = makeSurface(20, 10, c.unit);
    EXPECT_EQ(s->Point(c.x, c.y), -1);
}

// The first positions past the edge are outside: 300 / 15 = 20 and 150 / 15 = 10. Just before zero
// is outside too, although cutting -0.5 down to a whole number would give pixel 0. NaN and
// infinity have to be turned away before any conversion to an integer, which C++ leaves undefined
// for them.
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
    // The last position inside: 299 / 15 and 149 / 15 fall in column 19 and row 9, the bottom
    // right pixel.
    EXPECT_EQ(s->Point(299, 149), std::int64_t(kWhite));
    s->setAutoRedraw(false);
    // The dot at 30 twips is pixel 2, which spans 30 up to 45, so reading at 44 must find the same
    // pixel. Point has to see it although AutoRedraw is off.
    s->PSet(30, 30, kRed);
    EXPECT_EQ(s->Point(44, 44), std::int64_t(kRed)); // what is on the screen
}

// --- Styles and widths ----------------------------------------------------------

struct StyleCase
{
    int style;
    const char *row; // pixels 0..47 of a horizontal line from x = 0
};

class SurfaceDrawStyleTest : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(SurfaceDrawStyleTest, OnePixelLinePattern)
{
    const StyleCase c = GetParam();
    auto s = makeSurface(60, 10);
    s->setDrawStyle(c.style);
    s->Line(0, 5, 47, 5, kRed);
    EXPECT_EQ(rowText(s->Image(), 5, 0, 47, kRed), c.row);
    // The current point moves to the end even when nothing is inked there, as with style 5 or
    // where the line ends in a gap.
    EXPECT_EQ(s->CurrentX(), 47.f);
}

// Styles 1, 3 and 4 repeat every 24 pixels and style 2 every 6, so 48 pixels show each pattern at
// least twice. Each one begins with a dash of full length at the line's first pixel.
INSTANTIATE_TEST_SUITE_P(
    Styles, SurfaceDrawStyleTest,
    ::testing::Values(StyleCase{0, "################################################"},
                      StyleCase{1, "##################......##################......"},
                      StyleCase{2, "###...###...###...###...###...###...###...###..."},
                      StyleCase{3, "#########......###......#########......###......"},
                      StyleCase{4, "#########...###...###...#########...###...###..."},
                      StyleCase{5, "................................................"},
                      StyleCase{6, "################################################"}));

// A stroke of one-pixel moves keeps its dashes: each segment continues the
// pattern where the previous one ended.
TEST(SurfaceDrawStyle, PatternContinuesAcrossAStrokeOfShortSegments)
{
    auto s = makeSurface(60, 10);
    s->setDrawStyle(2);
    s->setCurrentX(0);
    s->setCurrentY(5);
    // 23 moves cover pixels 0 to 23, four periods of 6. Neighbouring segments share a pixel, which
    // must advance the pattern once, not twice. If each segment began the pattern anew, its two
    // pixels would both fall in the first dash and the row would come out solid.
    for (int x = 1; x <= 23; ++x)
        s->LineTo(float(x), 5, kRed);
    EXPECT_EQ(rowText(s->Image(), 5, 0, 23, kRed), "###...###...###...###...");
}

class SurfaceWideStyleTest : public ::testing::TestWithParam<int>
{
};

TEST_P(SurfaceWideStyleTest, WiderLinesAreSolid)
{
    const int style = GetParam();
    auto s = makeSurface(60, 10);
    s->setDrawStyle(style);
    s->setDrawWidth(2);
    // Columns 3 to 40 are 38 pixels, and the wider pen adds column 41, which makes 39. The rows
    // are read from column 1, hence the two dots in front.
    s->Line(3, 4, 40, 4, kRed);
    // Two rows and one column more: an even pen is centred on the corner
    // below and right of its pixel.
    const std::string solid = std::string(2, '.') + std::string(39, '#');
    EXPECT_EQ(rowText(s->Image(), 4, 1, 41, kRed), solid);
    EXPECT_EQ(rowText(s->Image(), 5, 1, 41, kRed), solid);
    EXPECT_EQ(rowText(s->Image(), 3, 1, 41, kRed), std::string(41, '.'));
}

// Style 5 is missing because it draws no line at any width; it has a test of its own.
INSTANTIATE_TEST_SUITE_P(Styles, SurfaceWideStyleTest, ::testing::Values(0, 1, 2, 3, 4, 6));

struct WidthCase
{
    int width;
    bool vertical;
};

class SurfaceDrawWidthTest : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(SurfaceDrawWidthTest, LineIsDrawWidthPixelsThick)
{
    const WidthCase c = GetParam();
    auto s = makeSurface(80, 80);
    s->setDrawWidth(c.width);
    if (c.vertical)
        s->Line(40, 10, 40, 60, kRed);
    else
        s->Line(10, 40, 60, 40, kRed);
    const Pixels got = pixelsOf(s->Image(), kRed);
    // Counts the pixels on a cut at 35, halfway between the ends at 10 and 60, where the round
    // ends cannot affect the thickness.
    int thick = 0;
    for (const Pixel &p : got)
        thick += c.vertical ? p.second == 35 : p.first == 35;
    EXPECT_EQ(thick, c.width);
    // Round ends: the line reaches width / 2 beyond its end points, no more.
    const QRect b = bounds(got);
    const int along = c.vertical ? b.height() : b.width();
    // From 10 to 60 is 51 pixels, and the two ends together add width - 1: a width of 20 gives 70.
    EXPECT_EQ(along, 51 + c.width - 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, SurfaceDrawWidthTest,
                         ::testing::Values(WidthCase{1, false}, WidthCase{2, false},
                                           WidthCase{3, true}, WidthCase{4, true},
                                           WidthCase{7, false}, WidthCase{20, true}));

TEST(SurfaceDrawStyle, TransparentDrawsNoLinesOrOutlinesButStillFills)
{
    auto s = makeSurface(40, 40);
    s->setDrawStyle(5);
    // With the fill off as well, neither the box nor the circle has anything left to draw.
    s->setFillStyle(1);
    s->Line(1, 1, 30, 30, kRed);
    s->Line(2, 2, 20, 20, kRed, Mode::Box);
    s->Circle(20, 20, 8, kRed);
    EXPECT_TRUE(inked(s->Image()).empty());
    EXPECT_EQ(s->CurrentX(), 20.f); // the current point still moves

    s->setFillStyle(0);
    s->setFillColor(kBlue);
    // With no outline drawn, the fill takes the frame's place too, so the corners (2, 2) and (10,
    // 10) are expected in blue below. With a visible frame it stops one pixel further in.
    s->Line(2, 2, 10, 10, kRed, Mode::Box);
    s->Circle(30, 30, 4, kRed);
    // A filled box is not an outline: it is painted in full in its line colour even with the
    // transparent style.
    s->Line(30, 2, 35, 5, kGreen, Mode::FilledBox);
    EXPECT_TRUE(pixelsOf(s->Image(), kRed).empty());
    EXPECT_EQ(pixelsOf(s->Image(), kGreen), boxPixels(30, 2, 35, 5));
    const Pixels fill = pixelsOf(s->Image(), kBlue);
    EXPECT_TRUE(fill.count({2, 2}) && fill.count({10, 10}) && fill.count({30, 30}));
}

struct WideBoxCase
{
    int style;
    int width;
    QRect outer; // what the frame reaches
};

class SurfaceWideBoxTest : public ::testing::TestWithParam<WideBoxCase>
{
};

// Wide frames are centred on the box's edge pixels; inside solid keeps them
// within the box.
TEST_P(SurfaceWideBoxTest, FrameBand)
{
    const WideBoxCase c = GetParam();
    auto s = makeSurface(60, 60);
    s->setDrawStyle(c.style);
    s->setDrawWidth(c.width);
    s->setFillStyle(1);
    s->Line(10, 10, 40, 30, kRed, Mode::Box);
    // The frame is the outer box less this inner one. For a width of 3, the outer 9 to 41 by 9 to
    // 31 leaves 12 to 38 by 12 to 28 empty.
    const QRect inner = c.outer.adjusted(c.width, c.width, -c.width, -c.width);
    Pixels expected;
    for (const Pixel &p : boxPixels(c.outer.left(), c.outer.top(), c.outer.right(),
                                    c.outer.bottom()))
        if (!inner.contains(p.first, p.second))
            expected.insert(p);
    EXPECT_EQ(inked(s->Image()), expected);
}

// The box runs from (10, 10) to (40, 30). A width of 3 adds one pixel on each side; a width of 4
// adds one at the left and top but two at the right and bottom. Style 6 never goes past the box,
// and style 2 at width 3 gives a solid band like style 0.
INSTANTIATE_TEST_SUITE_P(Cases, SurfaceWideBoxTest,
                         ::testing::Values(WideBoxCase{0, 3, QRect(QPoint(9, 9), QPoint(41, 31))},
                                           WideBoxCase{0, 4, QRect(QPoint(9, 9), QPoint(42, 32))},
                                           WideBoxCase{6, 4, QRect(QPoint(10, 10), QPoint(40, 30))},
                                           WideBoxCase{2, 3, QRect(QPoint(9, 9), QPoint(41, 31))},
                                           WideBoxCase{6, 1, QRect(QPoint(10, 10), QPoint(40, 30))}));

TEST(SurfaceDrawStyle, DashedBoxRunsClockwiseAroundTheFrame)
{
    auto s = makeSurface(40, 40);
    s->setDrawStyle(2);
    // The top row takes positions 0 to 10 of a pattern that repeats every 6. The corner (12, 2) is
    // position 10 and counts once, so the right side begins with the gap at 10 and 11, then has
    // its dash at 12 to 14.
    s->Line(2, 2, 12, 8, kRed, Mode::Box);
    EXPECT_EQ(rowText(s->Image(), 2, 2, 12, kRed), "###...###..");
    // Down the right side the pattern goes on from position 10.
    std::string right;
    for (int y = 2; y <= 8; ++y)
        right += s->Image().pixel(12, y) == rgb(kRed) ? '#' : '.';
    EXPECT_EQ(right, "..###..");
}

TEST(SurfaceDrawWidth, ZeroOrNegativeWidthDrawsOnePixel)
{
    auto s = makeSurface(20, 20);
    s->setDrawWidth(0);
    // The width is corrected when it is set, so the getter already reports 1 and not the 0 passed
    // in.
    EXPECT_EQ(s->DrawWidth(), 1);
    s->setDrawWidth(-4);
    s->PSet(5, 5, kRed);
    EXPECT_EQ(inked(s->Image()).size(), 1u);
}

// A dashed circle: the solid circle's pixels, about half of them, in runs.
TEST(SurfaceDrawStyle, DashedCircleFollowsTheSolidOne)
{
    auto solid = makeSurface(80, 80);
    solid->Circle(40, 40, 30, kRed);
    auto dotted = makeSurface(80, 80);
    dotted->setDrawStyle(2);
    dotted->Circle(40, 40, 30, kRed);
    const Pixels all = inked(solid->Image()), some = inked(dotted->Image());
    for (const Pixel &p : some)
        EXPECT_TRUE(all.count(p)) << p.first << "," << p.second;
    // The pattern is half dash and half gap, but the ring need not be a whole number of periods,
    // so 40 to 60 percent is accepted. Multiplying first matters: 4 / 10 by itself is 0 in
    // integers.
    EXPECT_GT(some.size(), all.size() * 4 / 10);
    EXPECT_LT(some.size(), all.size() * 6 / 10);
}

// Dots are not lines: the spray still shows after the transparent style.
TEST(SurfaceDrawStyle, TransparentStyleStillSetsDots)
{
    auto s = makeSurface(20, 20);
    s->setDrawStyle(5);
    s->PSet(3, 4, kRed);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(pixelsOf(s->Image(), kRed), (Pixels{{3, 4}}));
}
