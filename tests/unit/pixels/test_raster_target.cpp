// SPDX-License-Identifier: GPL-3.0-or-later
// A run of pixels on a drawing target that skips pixels already in its
// colour: exactly the pixels between the first and last that differ are
// written, the damage is their box, and a shared picture is left alone.

#include "platform/pixels/raster.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr QRgb kPen = 0xFF102030u;
constexpr QRgb kOther = 0xFFFFFFFFu;
constexpr int kWidth = 64;

// A row in the pen's colour except at the listed columns.
QImage rowWithOthers(std::initializer_list<int> others)
{
    QImage image(kWidth, 3, QImage::Format_RGB32);
    image.fill(kPen);
    for (int x : others)
        image.setPixel(x, 1, kOther);
    return image;
}

// Runs of every length from every start, with one or two differing pixels at
// every place in and around the run (block edges included), against the
// pixel-by-pixel answer.
TEST(RasterTarget, SkippingOwnColourKeepsExactlyTheDifferingRun)
{
    for (int x1 = 0; x1 < 20; ++x1)
        for (int x2 = x1; x2 < kWidth; x2 += 3)
            for (int a = x1 - 1; a <= x2 + 1; ++a)
                for (int b : {a, a + 1, a + 9, x2}) {
                    QImage image = rowWithOthers(
                        {std::clamp(a, 0, kWidth - 1), std::clamp(b, 0, kWidth - 1)});
                    const QImage before = image.copy();
                    platform::raster::Target t(image, true);
                    t.span(1, x1, x2, kPen);
                    // The differing pixels inside the run are the ends.
                    int lo = kWidth, hi = -1;
                    for (int x = x1; x <= x2; ++x)
                        if (before.pixel(x, 1) != kPen) {
                            lo = std::min(lo, x);
                            hi = std::max(hi, x);
                        }
                    SCOPED_TRACE(testing::Message() << x1 << ".." << x2 << " at " << a << ","
                                                    << b);
                    if (hi < 0) {
                        EXPECT_FALSE(t.touched());
                        EXPECT_EQ(image, before);
                        continue;
                    }
                    ASSERT_TRUE(t.touched());
                    EXPECT_EQ(t.damage(), QRegion(QRect(QPoint(lo, 1), QPoint(hi, 1))));
                    for (int x = 0; x < kWidth; ++x)
                        EXPECT_EQ(image.pixel(x, 1),
                                  x >= lo && x <= hi ? kPen : before.pixel(x, 1));
                }
}

// Reading a shared picture does not detach it; the first real change does,
// and later runs read what was written, not the shared original.
TEST(RasterTarget, SharedPictureIsReadInPlaceAndCopiedOnlyWhenChanged)
{
    const QImage shared = rowWithOthers({5, 40});
    QImage image = shared;
    {
        platform::raster::Target t(image, true);
        t.span(1, 10, 30, kPen); // already that colour
        t.span(0, 0, kWidth - 1, kPen);
        EXPECT_FALSE(t.touched());
        EXPECT_EQ(image.constBits(), shared.constBits());
    }
    platform::raster::Target t(image, true);
    t.span(1, 0, 20, kPen);
    EXPECT_NE(image.constBits(), shared.constBits());
    EXPECT_EQ(shared.pixel(5, 1), kOther);
    EXPECT_EQ(image.pixel(5, 1), kPen);
    t.cut();
    // Pixel 5 is now the pen's colour in the copy: a run over it changes
    // only pixel 40.
    t.span(1, 0, kWidth - 1, kPen);
    EXPECT_EQ(t.damage(), QRegion(QRect(5, 1, 1, 1)) + QRegion(QRect(40, 1, 1, 1)));
    EXPECT_EQ(image.pixel(40, 1), kPen);
}

// Two runs far apart in one damage rectangle make its bounding box, as any
// union of rectangles would.
TEST(RasterTarget, RunsGrowOneDamageRectangleUntilCut)
{
    QImage image(kWidth, 8, QImage::Format_RGB32);
    image.fill(kOther);
    platform::raster::Target t(image, false);
    t.span(2, 10, 12, kPen);
    t.span(6, 30, 31, kPen);
    t.span(4, 20, 20, kPen);
    EXPECT_EQ(t.damage(), QRegion(QRect(QPoint(10, 2), QPoint(31, 6))));
    t.cut();
    t.span(0, 0, 0, kPen);
    EXPECT_EQ(t.damage(),
              QRegion(QRect(QPoint(10, 2), QPoint(31, 6))) + QRegion(QRect(0, 0, 1, 1)));
}

} // namespace
