// SPDX-License-Identifier: GPL-3.0-or-later
// A stroke of a wide pen drawn segment after segment: each segment leaves out
// the round end of the one before, which it would only find in its own
// colour. The pixels and the damage are those of every segment drawn alone,
// and anything written between two segments makes the next one draw whole.

#include "platform/pixels/raster.h"
#include "unit/surface/surface_helpers.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace testing_surface;
using platform::raster::Target;
using platform::raster::WideEnd;

namespace {

constexpr QRgb kPen = 0xFF203040u;
constexpr QRgb kPaper = 0xFFF0F0F0u;
constexpr int kW = 90, kH = 70;

// A background with a few pixels in the pen's own colour and a few others,
// so that the runs are trimmed and split in different places.
QImage background()
{
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(kPaper);
    std::uint32_t seed = 12345;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int x = int((seed >> 8) % kW), y = int((seed >> 20) % kH);
        image.setPixel(x, y, i % 3 == 0 ? kPen : 0xFF000000u | (seed & 0xFFFFFFu));
    }
    return image;
}

// A case's description as a test name.
std::string testName(const char *description)
{
    std::string name;
    for (const char *p = description; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

struct StrokeCase
{
    const char *name;
    double width;
    std::vector<QPointF> points; // pen centres, as the surface passes them
};

class WideStrokeTest : public ::testing::TestWithParam<StrokeCase>
{
};

// Every segment drawn on its own target, with and without the end of the
// segment before: the same pixels, the same damage, segment by segment.
TEST_P(WideStrokeTest, JoinedSegmentsDrawWhatSegmentsAloneDraw)
{
    const StrokeCase &c = GetParam();
    QImage alone = background(), joined = background();
    std::optional<WideEnd> end;
    for (std::size_t i = 1; i < c.points.size(); ++i) {
        const QPointF a = c.points[i - 1], b = c.points[i];
        Target ta(alone, true);
        platform::raster::wideLine(ta, a.x(), a.y(), b.x(), b.y(), c.width, kPen);
        Target tj(joined, true);
        end = platform::raster::wideLine(tj, a.x(), a.y(), b.x(), b.y(), c.width, kPen,
                                         end ? &*end : nullptr);
        SCOPED_TRACE(testing::Message() << c.name << ", segment " << i);
        EXPECT_EQ(tj.touched(), ta.touched());
        EXPECT_EQ(tj.damage(), ta.damage());
        ASSERT_EQ(joined, alone);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, WideStrokeTest,
    ::testing::Values(
        StrokeCase{"odd width, short moves", 9,
                   {{20.5, 30.5}, {21.5, 31.5}, {23.5, 31.5}, {23.5, 34.5}, {22.5, 36.5}}},
        StrokeCase{"even width, pen on pixel corners", 10,
                   {{30, 20}, {31, 20}, {31, 21}, {29, 24}, {35, 24}, {35, 18}}},
        StrokeCase{"long moves in every direction", 15,
                   {{45.5, 35.5}, {70.5, 40.5}, {40.5, 60.5}, {15.5, 10.5}, {60.5, 12.5}}},
        StrokeCase{"standing still", 7, {{40.5, 40.5}, {40.5, 40.5}, {41.5, 40.5}, {41.5, 40.5}}},
        StrokeCase{"across the edges", 21,
                   {{3.5, 5.5}, {-4.5, 2.5}, {-6.5, -8.5}, {5.5, -3.5}, {88.5, 68.5},
                    {95.5, 66.5}, {84.5, 75.5}}},
        StrokeCase{"wider than the picture", 100,
                   {{45, 35}, {47, 36}, {48, 39}, {46, 41}}},
        StrokeCase{"two pixels", 2, {{10, 10}, {11, 10}, {12, 11}, {12, 12}}}),
    [](const auto &info) { return testName(info.param.name); });

// The end is left out only where the next segment starts on it with the
// same pen: a pixel inside it that is not in the pen's colour (which only a
// write since could have done) stays as it is. Any other start, width or
// colour draws the whole segment.
TEST(WideStroke, TheEndIsLeftOutOnlyForTheSamePenAtTheSamePlace)
{
    struct Case
    {
        const char *name;
        double ax, width;
        QRgb colour;
        bool leftOut;
    };
    const Case cases[] = {
        {"same pen, same place", 40.5, 11, kPen, true},
        {"another place", 41.5, 11, kPen, false},
        {"another width", 40.5, 13, kPen, false},
        {"another colour", 40.5, 11, 0xFF405060u, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = background();
        Target first(image, true);
        const WideEnd end = platform::raster::wideLine(first, 30.5, 30.5, 40.5, 30.5, 11, kPen);
        image.setPixel(40, 30, kPaper); // the end's centre pixel
        Target next(image, true);
        platform::raster::wideLine(next, c.ax, 30.5, 50.5, 30.5, c.width, c.colour, &end);
        EXPECT_EQ(image.pixel(40, 30) == kPaper, c.leftOut);
    }
}

// A target that writes every pixel (no skipping) draws the end too: its
// damage is the whole segment.
TEST(WideStroke, ATargetThatWritesEveryPixelDrawsTheEnd)
{
    QImage image = background();
    Target first(image, false);
    const WideEnd end = platform::raster::wideLine(first, 30.5, 30.5, 40.5, 30.5, 11, kPen);
    image.setPixel(40, 30, kPaper);
    Target next(image, false);
    platform::raster::wideLine(next, 40.5, 30.5, 41.5, 30.5, 11, kPen, &end);
    EXPECT_EQ(image.pixel(40, 30), kPen);
    EXPECT_TRUE(next.damage().contains(QRect(36, 26, 9, 9)));
}

// On a surface, a wide stroke goes on over whatever was written between two
// of its segments: the joint shows the pen again, as if the segment had been
// drawn whole.
struct Between
{
    const char *name;
    void (*write)(Surface &s);
};

class WideStrokeSurfaceTest : public ::testing::TestWithParam<Between>
{
};

TEST_P(WideStrokeSurfaceTest, WritesBetweenSegmentsAreDrawnOver)
{
    for (const bool autoRedraw : {false, true}) {
        SCOPED_TRACE(testing::Message() << GetParam().name << ", AutoRedraw " << autoRedraw);
        auto s = makeSurface(80, 60, Unit::Pixels, autoRedraw);
        s->setDrawWidth(9);
        s->setForeColor(kRed);
        s->Line(10, 30, 30, 30);
        GetParam().write(*s);
        s->setForeColor(kRed);
        s->setDrawWidth(9);
        s->setAutoRedraw(autoRedraw);
        s->Line(30, 30, 31, 30); // the next segment, starting at the joint
        const QImage shown = s->screenImage();
        for (int y = 27; y <= 33; ++y)
            for (int x = 27; x <= 34; ++x)
                EXPECT_EQ(shown.pixel(x, y), rgb(kRed)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, WideStrokeSurfaceTest,
    ::testing::Values(
        Between{"a dot in another colour", [](Surface &s) { s.PSet(30, 30, kBlue); }},
        Between{"a thin line", [](Surface &s) {
                    s.setDrawWidth(1);
                    s.Line(25, 30, 35, 30, kGreen);
                }},
        Between{"a filled box", [](Surface &s) { s.Line(26, 26, 34, 34, kBlue, Mode::FilledBox); }},
        Between{"a circle", [](Surface &s) {
                    s.setFillStyle(Surface::FillSolid);
                    s.setFillColor(kBlue);
                    s.Circle(30, 30, 5, kBlue);
                    s.setFillStyle(Surface::FillTransparent);
                }},
        Between{"a wide line in another colour", [](Surface &s) { s.Line(30, 20, 30, 40, kBlue); }},
        Between{"Cls", [](Surface &s) { s.Cls(); }},
        Between{"Refresh", [](Surface &s) { s.Refresh(); }},
        Between{"a picture", [](Surface &s) {
                    QImage p(80, 60, QImage::Format_RGB32);
                    p.fill(rgb(kGreen));
                    s.setPicture(p);
                }},
        Between{"the other layer", [](Surface &s) {
                    s.setAutoRedraw(!s.AutoRedraw());
                    s.Line(30, 20, 30, 40, kBlue);
                }}),
    [](const auto &info) { return testName(info.param.name); });

} // namespace
