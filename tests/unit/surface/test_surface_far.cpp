// SPDX-License-Identifier: GPL-3.0-or-later
// Coordinates far off the surface: nothing crashes or overflows, and what
// does reach the surface lands where it should.

#include "unit/surface/surface_helpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace testing_surface;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();

} // namespace

class SurfaceFarTest : public ::testing::TestWithParam<float>
{
};

// Every operation with every far value in every argument position, in both
// units, wide and thin pens. Passing means: no crash, no sanitizer report,
// and the current point still follows the arguments.
TEST_P(SurfaceFarTest, EveryOperationSurvives)
{
    const float v = GetParam();
    const float near = 100;
    for (Unit unit : {Unit::Twips, Unit::Pixels}) {
        for (int width : {1, 2, 9}) {
            for (bool autoRedraw : {true, false}) {
                auto s = makeSurface(64, 48, unit, autoRedraw);
                s->setDrawWidth(width);
                s->setFillStyle(0);
                s->setDrawStyle(width == 1 ? 3 : 0);
                const float args[][4] = {{v, near, near, near}, {near, v, near, near},
                                         {near, near, v, near}, {near, near, near, v},
                                         {v, v, -v, -v},        {-v, near, v, near}};
                for (const auto &a : args) {
                    for (Mode mode : {Mode::Plain, Mode::Box, Mode::FilledBox})
                        s->Line(a[0], a[1], a[2], a[3], kRed, mode);
                    s->Circle(a[0], a[1], a[2], kRed);
                    s->PSet(a[0], a[1], kRed);
                    s->PaintPicture(s->Image(), a[0], a[1], a[2], a[3], a[1], a[0], a[3], a[2]);
                    s->PaintPicture(s->Image(), a[0], a[1]);
                    (void)s->Point(a[0], a[1]);
                    s->Move(a[0], a[1], a[2], a[3]);
                    s->resize(64, 48);
                }
                s->setCurrentX(3);
                s->LineTo(v, v, kRed);
                if (!std::isnan(v)) {
                    EXPECT_EQ(s->CurrentX(), v);
                }
                s->Refresh();
                s->Cls();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SurfaceFarTest,
                         ::testing::Values(-1.f, -32768.f, 32767.f, 32768.f, 491520.f, 1e9f,
                                           -1e9f, 3e12f, kMax, -kMax, kInf, -kInf, kNaN));

// A horizontal line from far left to far right covers the whole row.
TEST(SurfaceFar, LineThroughTheSurfaceFromFarAway)
{
    auto s = makeSurface(64, 48, Unit::Twips);
    s->Line(-1e9f, 150, 1e9f, 150, kRed);
    EXPECT_EQ(pixelsOf(s->Image(), kRed), boxPixels(0, 10, 63, 10));
}

// The visible part keeps the direction of the whole line.
TEST(SurfaceFar, FarEndKeepsTheSlope)
{
    auto s = makeSurface(64, 48, Unit::Pixels);
    s->Line(0, 0, 2e9f, 1e9f, kRed);
    const Pixels got = pixelsOf(s->Image(), kRed);
    EXPECT_EQ(got.size(), 64u);
    for (const Pixel &p : got)
        EXPECT_NEAR(p.second, p.first / 2.0, 0.51) << p.first;
}

TEST(SurfaceFar, WideLineFromFarAwayEntersAtTheRightPlace)
{
    auto s = makeSurface(64, 48, Unit::Pixels);
    s->setDrawWidth(5);
    s->Line(-1e9f, 20, 30, 20, kRed);
    const Pixels got = pixelsOf(s->Image(), kRed);
    EXPECT_EQ(bounds(got), QRect(QPoint(0, 18), QPoint(32, 22)));
}

TEST(SurfaceFar, HugeCircleShowsItsArc)
{
    // Centre a million pixels to the left; the arc passes through x = 20.
    auto s = makeSurface(64, 48, Unit::Pixels);
    s->Circle(-1e6f, 24, 1e6f + 20, kRed);
    EXPECT_EQ(s->Point(20, 24), std::int64_t(kRed));
    EXPECT_EQ(s->Point(21, 24), std::int64_t(kWhite));
    EXPECT_EQ(s->Point(19, 24), std::int64_t(kWhite));
}

TEST(SurfaceFar, HugeBoxFramesOnlyItsVisibleSides)
{
    auto s = makeSurface(64, 48, Unit::Pixels);
    s->Line(-1e9f, 10, 1e9f, 1e9f, kRed, Mode::Box);
    EXPECT_EQ(pixelsOf(s->Image(), kRed), boxPixels(0, 10, 63, 10));
    s->setDrawStyle(2);
    s->Line(5, -1e9f, 1e9f, 1e9f, kBlue, Mode::Box);
    EXPECT_EQ(bounds(pixelsOf(s->Image(), kBlue)).left(), 5);
}

TEST(SurfaceFar, HugeStretchCopiesTheRightPixels)
{
    QImage pic(2, 1, QImage::Format_RGB32);
    pic.setPixel(0, 0, rgb(kRed));
    pic.setPixel(1, 0, rgb(kBlue));
    auto s = makeSurface(64, 48, Unit::Pixels);
    // Two source pixels stretched to 2e9: the surface lies in the left half.
    s->PaintPicture(pic, 0, 0, 2e9f, 2e9f);
    EXPECT_EQ(pixelsOf(s->Image(), kRed).size(), 64u * 48u);
}
