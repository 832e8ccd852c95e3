// SPDX-License-Identifier: GPL-3.0-or-later
// Surfaces and the selection window on a scaled screen. CTest runs this file
// once for each scale Qt is told to use (QT_SCALE_FACTOR: 1 to 3, fractional
// ones included), so every expectation here is worked out from the scale in
// force.

#include "app/forms.h"
#include "platform/display/device_pixels.h"
#include "platform/display/screen_capture.h"
#include "platform/pixels/rounding.h"
#include "platform/runtime/controls.h"
#include "selection/capture_screen.h"
#include "selection/form1a.h"
#include "selection/module1.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

using platform::Surface;
using Unit = Surface::Unit;

double scale()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

int pen(int width) { return platform::devicePenWidth(width, scale()); }
int device(double logical) { return int(std::floor(logical * scale() + 1e-9)); }

constexpr QRgb kRed = 0xFFFF0000u;

QRgb at(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

// The pixels of one colour, as a set of (x, y).
std::set<std::pair<int, int>> pixelsOf(const QImage &img, QRgb colour)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (at(img, x, y) == colour)
                out.insert({x, y});
    return out;
}

std::unique_ptr<Surface> twipsSurface(int width, int height)
{
    auto s = std::make_unique<Surface>(Unit::Twips);
    s->resize(width, height);
    s->setBackColor(0x00FFFFFFu);
    s->setAutoRedraw(true);
    return s;
}

// A picture of the (test) screen in its device pixels: every pixel differs.
QImage screenPicture()
{
    const QSize size(256, 160);
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x, y, 0x40 + (x ^ y) % 128));
    img.setDevicePixelRatio(scale());
    return img;
}

} // namespace

TEST(ScaledSurface, HoldsDevicePixels)
{
    auto s = twipsSurface(101, 67);
    const QSize want(int(std::lround(101 * scale())), int(std::lround(67 * scale())));
    EXPECT_EQ(s->deviceSize(), want);
    EXPECT_EQ(s->Image().size(), want);
    EXPECT_EQ(s->Image().devicePixelRatio(), scale());
}

TEST(ScaledSurface, ADotIsThePensWidthInLogicalPixelsOnTheDevicePixelOfItsPlace)
{
    for (int width : {1, 2, 3, 5}) {
        SCOPED_TRACE(width);
        auto s = twipsSurface(100, 100);
        s->setDrawWidth(width);
        // (10, 20) logical pixels and a third, in twips.
        const double x = 10 + 1 / 3.0, y = 20 + 1 / 3.0;
        s->PSet(float(x * 15), float(y * 15), platform::Colour(0x000000FFu));
        const auto dot = pixelsOf(s->Image(), kRed);
        const int w = pen(width);
        const int px = device(x), py = device(y);
        EXPECT_EQ(dot.count({px, py}), 1u) << px << "," << py;
        // The (round) dot spans w pixels across and down, around its place.
        int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
        for (const auto &[dx, dy] : dot) {
            minX = std::min(minX, dx), maxX = std::max(maxX, dx);
            minY = std::min(minY, dy), maxY = std::max(maxY, dy);
        }
        EXPECT_EQ(maxX - minX + 1, w);
        EXPECT_EQ(maxY - minY + 1, w);
        EXPECT_LE(std::abs((minX + maxX) / 2 - px), 1);
        EXPECT_EQ(s->Point(float(x * 15), float(y * 15)), 0x000000FF);
    }
}

TEST(ScaledSurface, AOnePixelLineIsAsThickAsALogicalPixel)
{
    auto s = twipsSurface(200, 40);
    s->Line(10 * 15, 20 * 15, 150 * 15, 20 * 15, platform::Colour(0x000000FFu));
    const auto line = pixelsOf(s->Image(), kRed);
    std::set<int> rows, columns;
    for (const auto &[x, y] : line) {
        rows.insert(y);
        columns.insert(x);
    }
    // Centred on the device pixel of its place, as every pen is: an odd
    // width reaches as far before it as after.
    const int before = (pen(1) - 1) / 2;
    EXPECT_EQ(int(rows.size()), pen(1));
    EXPECT_EQ(*rows.begin(), device(20) - before);
    EXPECT_EQ(*columns.begin(), device(10) - before);
    EXPECT_EQ(int(line.size()), int(rows.size()) * int(columns.size()));
}

TEST(ScaledSurface, DotsOfADottedLineAreLogicalPixelsLong)
{
    // Style 2 draws three pixels and skips three, in logical pixels.
    auto s = twipsSurface(200, 40);
    s->setDrawStyle(2);
    s->Line(0, 10 * 15, 120 * 15, 10 * 15, platform::Colour(0x000000FFu));
    const QImage img = s->Image();
    const int y = device(10);
    std::vector<int> runs;
    bool on = at(img, 0, y) == kRed;
    int run = 0;
    for (int x = 0; x <= device(120); ++x) {
        const bool here = at(img, x, y) == kRed;
        if (here != on) {
            runs.push_back(run);
            run = 0;
            on = here;
        }
        ++run;
    }
    ASSERT_GT(runs.size(), 10u);
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        EXPECT_GE(runs[i], int(std::floor(3 * scale()))) << "run " << i;
        EXPECT_LE(runs[i], int(std::ceil(3 * scale()))) << "run " << i;
    }
}

TEST(ScaledSurface, ADottedCircleStaysDotted)
{
    auto circle = [](int style) {
        auto s = twipsSurface(100, 100);
        s->setDrawStyle(style);
        s->Circle(50 * 15, 50 * 15, 30 * 15, platform::Colour(0x000000FFu));
        return pixelsOf(s->Image(), kRed);
    };
    const auto solid = circle(0), dotted = circle(2);
    // Three on, three off: about half the solid circle, every dot on it.
    EXPECT_GT(dotted.size(), solid.size() * 3 / 10);
    EXPECT_LT(dotted.size(), solid.size() * 7 / 10);
    for (const auto &p : dotted)
        EXPECT_EQ(solid.count(p), 1u) << p.first << "," << p.second;
}

TEST(ScaledSurface, APictureInLogicalPixelsKeepsItsSizeOnTheScreen)
{
    // A design-time picture (the eraser, 19 x 28 pixels at 96 dpi).
    QImage design(19, 28, QImage::Format_RGB32);
    design.fill(Qt::blue);
    design.setPixel(0, 0, qRgb(255, 0, 0));
    platform::PictureBox box(nullptr);
    box.setAutoSize(true);
    box.setPicture(design);
    const QSize want(int(std::lround(19 * scale())), int(std::lround(28 * scale())));
    EXPECT_EQ(box.Image().size(), want);
    EXPECT_EQ(at(box.Image(), 0, 0), kRed);
    // A picture of the screen is its device pixels already: shared as it is.
    const QImage screen = screenPicture();
    box.setPicture(screen);
    EXPECT_EQ(box.Image().size(), screen.size());
    EXPECT_EQ(box.Image().constBits(), screen.constBits());
}

class ScaledSelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app::destroyAll();
        Module1::Reset();
        platform::setScreenGrabber([] { return screenPicture(); });
    }
    void TearDown() override
    {
        app::destroyAll();
        Module1::Reset();
        platform::setScreenGrabber({});
    }
};

TEST_F(ScaledSelection, TheBlankLiftIsThirtyThreeLogicalPixels)
{
    // 495 twips; half to even in device pixels (49.5 -> 50 at 150 %).
    const int side = platform::roundHalfEven(33 * scale());
    EXPECT_EQ(app::form1A().picSelect->Image().size(), QSize(side, side));
}

TEST_F(ScaledSelection, ARectangleIsTheDevicePixelsTheBandEnclosed)
{
    Form1A &f = app::form1A();
    const QImage capture = screenPicture();
    struct Drag
    {
        QPoint press, release;
        QRect lifted; // device pixels of the capture
    };
    // Pixels on the selection window are device pixels: the band ends one
    // device pixel before the pointer, and a drag to the left or upwards
    // takes in one more on that side and the start pixel.
    for (const Drag &d : {Drag{{10, 12}, {41, 30}, QRect(10, 12, 31, 18)},
                          Drag{{90, 70}, {61, 51}, QRect(60, 50, 31, 21)}}) {
        SCOPED_TRACE(d.lifted.x());
        Module1::Reset();
        CaptureScreen({f.picImage, f.picView});
        Module1::TrackSelection(float(d.press.x()), float(d.press.y()), 1, 1);
        Module1::TrackSelection(float(d.release.x()), float(d.release.y()), 2, 1);
        // The band: black only inside the box from the press to the pixel
        // before the pointer, on its outermost logical pixel of depth.
        const QImage band = f.picView->Image();
        const QPoint corner = d.release - QPoint(1, 1);
        const QRect box(QPoint(std::min(d.press.x(), corner.x()), std::min(d.press.y(), corner.y())),
                        QPoint(std::max(d.press.x(), corner.x()), std::max(d.press.y(), corner.y())));
        const int depth = pen(1);
        for (int y = 0; y < band.height(); ++y)
            for (int x = 0; x < band.width(); ++x) {
                if (at(band, x, y) == at(capture, x, y))
                    continue;
                ASSERT_TRUE(box.contains(x, y)) << "band outside its box at " << x << "," << y;
                ASSERT_FALSE(box.adjusted(depth, depth, -depth, -depth).contains(x, y))
                    << "band inside the box at " << x << "," << y;
            }
        Module1::TrackSelection(float(d.release.x()), float(d.release.y()), 3, 1);
        EXPECT_EQ(QRectF(Module1::SelX, Module1::SelY, Module1::SelW, Module1::SelH),
                  QRectF(d.lifted));
        const QImage lifted = f.picSelect->Image();
        ASSERT_EQ(lifted.size(), d.lifted.size());
        EXPECT_EQ(lifted, capture.copy(d.lifted));
        // The band enclosed exactly the lifted pixels.
        EXPECT_EQ(box.united(QRect(d.press, d.press)), d.lifted);
    }
}
