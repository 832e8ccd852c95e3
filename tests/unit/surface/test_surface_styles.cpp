// SPDX-License-Identifier: GPL-3.0-or-later
// Line styles and widths of the drawing surface: dash patterns, wide lines,
// frames and outlines, read back pixel by pixel.

#include "unit/surface/surface_helpers.h"

#include <gtest/gtest.h>

using namespace testing_surface;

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
    EXPECT_EQ(s->CurrentX(), 47.f);
}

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
    s->Line(3, 4, 40, 4, kRed);
    // Two rows and one column more: an even pen is centred on the corner
    // below and right of its pixel.
    const std::string solid = std::string(2, '.') + std::string(39, '#');
    EXPECT_EQ(rowText(s->Image(), 4, 1, 41, kRed), solid);
    EXPECT_EQ(rowText(s->Image(), 5, 1, 41, kRed), solid);
    EXPECT_EQ(rowText(s->Image(), 3, 1, 41, kRed), std::string(41, '.'));
}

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
    int thick = 0;
    for (const Pixel &p : got)
        thick += c.vertical ? p.second == 35 : p.first == 35;
    EXPECT_EQ(thick, c.width);
    // Round ends: the line reaches width / 2 beyond its end points, no more.
    const QRect b = bounds(got);
    const int along = c.vertical ? b.height() : b.width();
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
    s->setFillStyle(1);
    s->Line(1, 1, 30, 30, kRed);
    s->Line(2, 2, 20, 20, kRed, Mode::Box);
    s->Circle(20, 20, 8, kRed);
    EXPECT_TRUE(inked(s->Image()).empty());
    EXPECT_EQ(s->CurrentX(), 20.f); // the current point still moves

    s->setFillStyle(0);
    s->setFillColor(kBlue);
    s->Line(2, 2, 10, 10, kRed, Mode::Box);
    s->Circle(30, 30, 4, kRed);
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
    const QRect inner = c.outer.adjusted(c.width, c.width, -c.width, -c.width);
    Pixels expected;
    for (const Pixel &p : boxPixels(c.outer.left(), c.outer.top(), c.outer.right(),
                                    c.outer.bottom()))
        if (!inner.contains(p.first, p.second))
            expected.insert(p);
    EXPECT_EQ(inked(s->Image()), expected);
}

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
    EXPECT_GT(some.size(), all.size() * 4 / 10);
    EXPECT_LT(some.size(), all.size() * 6 / 10);
}

// Dots are not lines: the spray still shows after the transparent style.
TEST(SurfaceDrawStyle, TransparentStyleStillSetsDots)
{
    auto s = makeSurface(20, 20);
    s->setDrawStyle(5);
    s->PSet(3, 4, kRed);
    EXPECT_EQ(pixelsOf(s->Image(), kRed), (Pixels{{3, 4}}));
}
