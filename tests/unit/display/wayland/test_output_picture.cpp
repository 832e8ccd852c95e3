// SPDX-License-Identifier: GPL-3.0-or-later
// A compositor's picture against the screen it is of: a buffer kept turned
// or mirrored as its output is comes back upright, pixel for pixel, for
// every transform an output can have and sizes with odd sides; a picture
// is taken only at the screen's own size in device pixels, at each scale
// (a fractional output's grown to the toolkit's whole scale first), and a
// picture of the whole desktop gives the screen's part of it or nothing.

#include "platform/display/wayland/output_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using platform::OutputTransform;
using platform::ScreenShape;

namespace {

// Every pixel different, so that any pixel in a wrong place shows.
QImage numbered(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x >> 8) * 16 + (y >> 8)));
    return image;
}

// Smooth across the whole picture, so that a picture grown by any factor
// keeps each colour near where it was.
QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, size.width() - 1),
                                      y * 255 / std::max(1, size.height() - 1), 128));
    return image;
}

// Where the compositor puts the screen's pixel (x, y), for a screen of
// `size`, in the buffer of an output with `transform`: wl_output's
// transform mirrors the screen's picture about its vertical axis (the
// flipped ones) and then turns it counter-clockwise, as the screen is seen.
QPoint inBuffer(QPoint p, QSize size, OutputTransform transform)
{
    const int value = int(transform);
    int x = p.x();
    int y = p.y();
    int w = size.width();
    int h = size.height();
    if (value >= 4)
        x = w - 1 - x;
    for (int turns = value % 4; turns > 0; --turns) {
        // A quarter turn counter-clockwise, y running down.
        const int nx = y;
        const int ny = w - 1 - x;
        x = nx;
        y = ny;
        std::swap(w, h);
    }
    return {x, y};
}

// The buffer an output with `transform` keeps for the screen's `upright`
// picture, made pixel by pixel.
QImage bufferOf(const QImage &upright, OutputTransform transform)
{
    QImage buffer(platform::transformedSize(upright.size(), transform), QImage::Format_RGB32);
    buffer.fill(Qt::black);
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x) {
            const QPoint to = inBuffer({x, y}, upright.size(), transform);
            buffer.setPixel(to, upright.pixel(x, y));
        }
    return buffer;
}

const OutputTransform kTransforms[] = {
    OutputTransform::Normal,    OutputTransform::Turned90,   OutputTransform::Turned180,
    OutputTransform::Turned270, OutputTransform::Flipped,    OutputTransform::Flipped90,
    OutputTransform::Flipped180, OutputTransform::Flipped270,
};

ScreenShape shape(QRect logical, qreal scale, QRect desktop = {})
{
    ScreenShape s;
    s.logical = logical;
    s.scale = scale;
    s.desktop = desktop.isNull() ? logical : desktop;
    return s;
}

TEST(OutputPicture, EveryTransformComesBackUprightPixelForPixel)
{
    // Odd and even sides, wider and taller than high, one row, one column.
    const QSize sizes[] = {{7, 5}, {5, 7}, {64, 36}, {1, 9}, {9, 1}, {301, 2}};
    for (const QSize size : sizes) {
        const QImage upright = numbered(size);
        for (const OutputTransform t : kTransforms) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height()
                                            << " transform " << int(t));
            const QImage buffer = bufferOf(upright, t);
            const QImage back = platform::uprightPicture(buffer, t);
            ASSERT_EQ(back.size(), size);
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), upright);
        }
    }
}

TEST(OutputPicture, QuarterTurnsSwapTheSidesAndNothingElseDoes)
{
    const QSize buffer(1920, 1080);
    const struct
    {
        OutputTransform transform;
        QSize onScreen;
    } cases[] = {
        {OutputTransform::Normal, {1920, 1080}},     {OutputTransform::Turned90, {1080, 1920}},
        {OutputTransform::Turned180, {1920, 1080}},  {OutputTransform::Turned270, {1080, 1920}},
        {OutputTransform::Flipped, {1920, 1080}},    {OutputTransform::Flipped90, {1080, 1920}},
        {OutputTransform::Flipped180, {1920, 1080}}, {OutputTransform::Flipped270, {1080, 1920}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::transformedSize(buffer, c.transform), c.onScreen) << int(c.transform);
}

TEST(OutputPicture, TransformValuesAreTheProtocolsAndUnknownOnesAreNormal)
{
    for (int value = 0; value < 8; ++value)
        EXPECT_EQ(int(platform::outputTransform(value)), value);
    EXPECT_EQ(platform::outputTransform(8), OutputTransform::Normal);
    EXPECT_EQ(platform::outputTransform(-1), OutputTransform::Normal);
}

TEST(OutputPicture, APictureIsTakenAtTheScreensDeviceSizeOnly)
{
    const struct
    {
        QRect logical;
        qreal scale;
        QSize picture;
        bool taken;
    } cases[] = {
        {{0, 0, 1920, 1080}, 1, {1920, 1080}, true},
        {{0, 0, 1920, 1080}, 2, {3840, 2160}, true},
        {{0, 0, 2560, 1440}, 1.5, {3840, 2160}, true},
        {{1920, 0, 1080, 1920}, 1, {1080, 1920}, true},
        // A buffer not turned back, another scale's, one pixel short.
        {{0, 0, 1080, 1920}, 1, {1920, 1080}, false},
        {{0, 0, 1920, 1080}, 2, {1920, 1080}, false},
        {{0, 0, 1920, 1080}, 1, {3840, 2160}, false},
        {{0, 0, 1920, 1080}, 1, {1920, 1079}, false},
        {{0, 0, 1920, 1080}, 1, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.logical.width() << "x" << c.logical.height() << " at "
                                        << c.scale << ", picture " << c.picture.width() << "x"
                                        << c.picture.height());
        const QImage picture = c.picture.isEmpty() ? QImage() : numbered(c.picture);
        const QImage got = platform::matchedPicture(picture, shape(c.logical, c.scale));
        ASSERT_EQ(!got.isNull(), c.taken);
        if (!c.taken)
            continue;
        EXPECT_EQ(got, picture);
        EXPECT_EQ(got.devicePixelRatio(), c.scale);
        EXPECT_EQ(got.format(), QImage::Format_RGB32);
    }
}

TEST(OutputPicture, AMatchedPictureKeepsItsPixelsOrComesInTheScreensFormat)
{
    // Handed over whole, a picture in the screen's format is not copied
    // (a frozen picture would stop being frozen).
    QImage picture = numbered({640, 360});
    const uchar *pixels = picture.constBits();
    const QImage kept = platform::matchedPicture(std::move(picture), shape({0, 0, 320, 180}, 2));
    EXPECT_EQ(kept.constBits(), pixels);
    EXPECT_EQ(kept.devicePixelRatio(), 2);
    // The byte order some compositors copy in comes out as the screen's.
    const QImage rgbx = numbered({64, 36}).convertToFormat(QImage::Format_RGBX8888);
    const QImage converted = platform::matchedPicture(rgbx, shape({0, 0, 64, 36}, 1));
    ASSERT_EQ(converted.format(), QImage::Format_RGB32);
    EXPECT_EQ(converted, numbered({64, 36}));
}

TEST(OutputPicture, AFractionalOutputsPictureGrowsToTheToolkitsWholeScale)
{
    struct Case
    {
        QSize output;  // the output's device pixels, as the screen shows them
        QRect logical; // the toolkit's screen
        qreal scale;   // the toolkit's (whole) scale
        QSize picture;
        QSize grown; // empty: the picture comes as it is
    };
    const Case cases[] = {
        {{3840, 2160}, {0, 0, 2560, 1440}, 2, {3840, 2160}, {5120, 2880}},
        {{1920, 1080}, {0, 0, 1536, 864}, 2, {1920, 1080}, {3072, 1728}},
        {{1366, 768}, {0, 0, 911, 512}, 2, {1366, 768}, {1822, 1024}},
        {{2160, 3840}, {0, 0, 1440, 2560}, 2, {2160, 3840}, {2880, 5120}},
        // Whole scales: already the toolkit's pixels.
        {{3840, 2160}, {0, 0, 1920, 1080}, 2, {3840, 2160}, {}},
        {{1920, 1080}, {0, 0, 1920, 1080}, 1, {1920, 1080}, {}},
        // Not the output's pixels, or not one scale both ways, or more
        // pixels than the toolkit draws: for the size check to refuse.
        {{3840, 2160}, {0, 0, 2560, 1440}, 2, {2160, 3840}, {}},
        {{3840, 2160}, {0, 0, 2560, 1920}, 2, {3840, 2160}, {}},
        {{3840, 2160}, {0, 0, 1280, 720}, 2, {3840, 2160}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.output.width() << "x" << c.output.height() << " as "
                                        << c.logical.width() << "x" << c.logical.height());
        const QImage picture = gradient(c.picture);
        const ScreenShape screen = shape(c.logical, c.scale);
        const QImage got = platform::atToolkitScale(picture, c.output, screen);
        if (c.grown.isEmpty()) {
            EXPECT_EQ(got.constBits(), picture.constBits()) << "changed, or copied";
            continue;
        }
        ASSERT_EQ(got.size(), c.grown);
        EXPECT_FALSE(platform::matchedPicture(got, screen).isNull());
        // Grown, not moved: each output pixel's colour is where it was.
        for (const QPoint p : {QPoint(0, 0), QPoint(c.output.width() / 2, c.output.height() / 3),
                               QPoint(c.output.width() - 1, c.output.height() - 1)}) {
            const QPoint at(p.x() * c.grown.width() / c.output.width(),
                            p.y() * c.grown.height() / c.output.height());
            const QRgb want = picture.pixel(p);
            const QRgb have = got.pixel(at);
            EXPECT_LE(std::abs(qRed(want) - qRed(have)) + std::abs(qGreen(want) - qGreen(have)), 4)
                << p.x() << "," << p.y();
        }
    }
}

TEST(OutputPicture, TheScreensPartOfAPictureOfTheWholeDesktop)
{
    struct Case
    {
        const char *what;
        QRect screen;  // logical
        QRect desktop; // logical
        qreal scale;
        QSize picture;
        QRect part; // in the picture; empty when none is given
    };
    const Case cases[] = {
        {"the screen alone", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1, {1920, 1080},
         {0, 0, 1920, 1080}},
        {"the right one of two", {1920, 0, 1920, 1080}, {0, 0, 3840, 1080}, 1, {3840, 1080},
         {1920, 0, 1920, 1080}},
        {"the left one of two, scaled", {0, 0, 960, 540}, {0, 0, 1920, 540}, 2, {3840, 1080},
         {0, 0, 1920, 1080}},
        {"a turned one below another", {0, 1080, 1080, 1920}, {0, 0, 1920, 3000}, 1,
         {1920, 3000}, {0, 1080, 1080, 1920}},
        {"a layout that starts left of the origin", {0, 0, 1920, 1080}, {-1280, 0, 3200, 1080}, 1,
         {3200, 1080}, {1280, 0, 1920, 1080}},
        {"one only when only one is shown", {1920, 0, 1920, 1080}, {0, 0, 3840, 1080}, 1,
         {1920, 1080}, {0, 0, 1920, 1080}},
        // A sideways picture, another scale's, one the layout does not explain.
        {"sideways", {0, 0, 1080, 1920}, {0, 0, 1080, 1920}, 1, {1920, 1080}, {}},
        {"another scale's", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 2, {1920, 1080}, {}},
        {"a layout of other screens", {0, 0, 1920, 1080}, {0, 0, 3840, 1080}, 1, {2560, 1080},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage desktop = numbered(c.picture);
        const QImage got = platform::screenOfDesktop(desktop, shape(c.screen, c.scale, c.desktop));
        ASSERT_EQ(got.isNull(), c.part.isEmpty());
        if (c.part.isEmpty())
            continue;
        EXPECT_EQ(got, desktop.copy(c.part));
        EXPECT_EQ(got.devicePixelRatio(), c.scale);
    }
}

} // namespace
