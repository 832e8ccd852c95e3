// SPDX-License-Identifier: GPL-3.0-or-later
// Device and logical pixels at the scales a desktop can set, fractional ones
// included: screen areas map exactly, neighbouring rectangles tile, pointer
// positions land on the device pixel under the pointer, pens and design
// sizes follow the logical inch.

#include "platform/display/device_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::ScreenPixels;

namespace {

struct Screen
{
    double scale;
    QRect device; // the monitor on the virtual desktop, device pixels
};

// Qt keeps a screen's top-left and rounds its size divided by the scale.
ScreenPixels pixelsOf(const Screen &s)
{
    ScreenPixels p;
    p.device = s.device;
    p.logicalOrigin = s.device.topLeft();
    p.scale = s.scale;
    return p;
}

QRect logicalGeometry(const Screen &s)
{
    return QRect(s.device.topLeft(), QSize(int(std::lround(s.device.width() / s.scale)),
                                           int(std::lround(s.device.height() / s.scale))));
}

const std::vector<Screen> kScreens = {
    {1.0, QRect(0, 0, 1920, 1080)},     {1.25, QRect(0, 0, 1920, 1080)},
    {1.5, QRect(0, 0, 2560, 1440)},     {1.75, QRect(0, 0, 2560, 1440)},
    {2.0, QRect(0, 0, 3840, 2160)},     {3.0, QRect(0, 0, 3840, 2160)},
    {1.5, QRect(1920, 0, 2560, 1440)},  {2.0, QRect(1920, 0, 3840, 2160)},
    {1.25, QRect(0, 1080, 1366, 768)},
};

std::string describe(const Screen &s)
{
    return std::to_string(s.scale) + " on " + std::to_string(s.device.width()) + "x"
        + std::to_string(s.device.height()) + "+" + std::to_string(s.device.x()) + "+"
        + std::to_string(s.device.y());
}

} // namespace

TEST(DevicePixels, TheScreenInLogicalPixelsMapsBackToExactlyItsDevicePixels)
{
    for (const Screen &s : kScreens) {
        SCOPED_TRACE(describe(s));
        // 2560 / 1.5 is 1706.67: Qt says 1707, which is 2560.5 device pixels.
        EXPECT_EQ(pixelsOf(s).toDevice(logicalGeometry(s)), s.device);
    }
}

TEST(DevicePixels, NeighbouringRectanglesTileTheDevicePixels)
{
    for (const Screen &s : kScreens) {
        SCOPED_TRACE(describe(s));
        const ScreenPixels p = pixelsOf(s);
        const QRect whole = logicalGeometry(s);
        // Split at every logical column in turn near the middle: the halves
        // meet without a gap or an overlap, whatever the rounding.
        for (int cut = whole.width() / 2 - 3; cut <= whole.width() / 2 + 3; ++cut) {
            const QRect left(whole.x(), whole.y(), cut, whole.height());
            const QRect right(whole.x() + cut, whole.y(), whole.width() - cut, whole.height());
            const QRect l = p.toDevice(left), r = p.toDevice(right);
            EXPECT_EQ(l.right() + 1, r.left()) << "cut " << cut;
            EXPECT_EQ(l.width() + r.width(), s.device.width()) << "cut " << cut;
            EXPECT_EQ(l.left(), s.device.left());
            EXPECT_EQ(r.right(), s.device.right());
        }
    }
}

TEST(DevicePixels, DeviceRectanglesGoToLogicalPixelsAndBackExactly)
{
    for (const Screen &s : kScreens) {
        SCOPED_TRACE(describe(s));
        const ScreenPixels p = pixelsOf(s);
        for (const QRect &local : {QRect(0, 0, 1, 1), QRect(1, 1, 19, 7), QRect(3, 5, 641, 359),
                                   QRect(0, 0, s.device.width(), s.device.height())}) {
            const QRect d = local.translated(s.device.topLeft());
            const QRectF l = p.toLogical(d);
            EXPECT_NEAR(p.toDeviceX(l.left()), d.left(), 1e-9);
            EXPECT_NEAR(p.toDeviceX(l.left() + l.width()), d.left() + d.width(), 1e-9);
            EXPECT_NEAR(p.toDeviceY(l.top() + l.height()), d.top() + d.height(), 1e-9);
        }
    }
}

TEST(DevicePixels, EveryPointerPositionLandsOnItsOwnDevicePixel)
{
    // The pointer sits on device pixel d; Qt hands the program d / scale,
    // which the canvas keeps as single-precision twips (15 per logical
    // pixel) and the selection window as single-precision pixels.
    for (const Screen &s : kScreens) {
        SCOPED_TRACE(describe(s));
        for (int d = 0; d < s.device.width(); ++d) {
            const double logical = d / s.scale;
            const float twips = platform::pointerValue(logical * 15);
            ASSERT_EQ(platform::devicePixelAt(double(twips) / 15 * s.scale), d);
            const float pixels = platform::pointerValue(logical * s.scale);
            ASSERT_EQ(platform::devicePixelAt(pixels), d);
        }
    }
}

TEST(DevicePixels, APositionInsideAPixelBelongsToIt)
{
    struct Case
    {
        double position;
        std::int64_t pixel;
    };
    for (const Case &c : std::vector<Case>{{0, 0}, {0.5, 0}, {0.99, 0}, {1, 1}, {-0.25, -1},
                                           {2559.9999999, 2560}, {2559.999, 2559}, {-1, -1}})
        EXPECT_EQ(platform::devicePixelAt(c.position), c.pixel) << c.position;
    EXPECT_EQ(platform::devicePixelAt(std::nan("")), 0);
    EXPECT_GT(platform::devicePixelAt(1e300), std::int64_t(1) << 40);
}

TEST(DevicePixels, PensAreLogicalPixelsWideAndNeverVanish)
{
    struct Case
    {
        int width;
        double scale;
        int device;
    };
    for (const Case &c : std::vector<Case>{{1, 1.0, 1},
                                           {1, 1.25, 1},
                                           {1, 1.5, 2},
                                           {1, 1.75, 2},
                                           {1, 2.0, 2},
                                           {3, 1.5, 5},
                                           {3, 2.0, 6},
                                           {100, 3.0, 300},
                                           {1, 0.5, 1},
                                           {0, 2.0, 1}})
        EXPECT_EQ(platform::devicePenWidth(c.width, c.scale), c.device)
            << c.width << " at " << c.scale;
}

TEST(DevicePixels, TwipsFollowTheLogicalInch)
{
    struct Case
    {
        double dpi, scale, twipsPerPixel;
        int designSide; // picSelect's 495 twips, in device pixels
    };
    for (const Case &c : std::vector<Case>{{96, 1.0, 15, 33},
                                           {96, 1.25, 12, 41},
                                           {96, 1.5, 10, 50},
                                           {96, 1.75, 15 / 1.75, 58},
                                           {96, 2.0, 7.5, 66},
                                           {96, 3.0, 5, 99},
                                           {120, 1.0, 12, 41}}) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi at " + std::to_string(c.scale));
        EXPECT_DOUBLE_EQ(platform::twipsPerDevicePixel(c.dpi, c.scale), c.twipsPerPixel);
        EXPECT_EQ(platform::twipsToDevicePixels(495, c.dpi, c.scale), c.designSide);
    }
}
