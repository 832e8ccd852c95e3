// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels behind a surface, without any window: the persistent image, the
// screen image, what they share and what the window must repaint.

#include "platform/surface/surface_buffers.h"

#include <QImage>
#include <gtest/gtest.h>

#include <random>

using platform::SurfaceBuffers;
using Layer = SurfaceBuffers::Layer;

namespace {

constexpr QSize kSize(300, 200); // several 64-pixel tiles across and down
constexpr platform::Colour kWhite = 0x00FFFFFFu;

QRgb opaque(QRgb rgb)
{
    return rgb | 0xFF000000u;
}

QRegion fill(SurfaceBuffers &b, Layer layer, const QRect &rect, QRgb colour, QSize size = kSize)
{
    return b.draw(size, layer, [&](platform::raster::Target &t) { t.fill(rect, opaque(colour)); });
}

QImage blank(QSize size, QRgb colour)
{
    QImage image(size, SurfaceBuffers::kFormat);
    image.fill(opaque(colour));
    return image;
}

void paint(QImage &image, const QRect &rect, QRgb colour)
{
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            image.setPixel(x, y, opaque(colour));
}

// Pixels that differ between two same-sized images.
QRegion differences(const QImage &a, const QImage &b)
{
    QRegion out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out += QRect(x, y, 1, 1);
    return out;
}

// Two whole images kept in step by hand: what the buffers must amount to.
struct Reference
{
    QImage persistent = blank(kSize, 0xFFFFFF);
    QImage screen = persistent;
};

} // namespace

TEST(SurfaceBuffers, NoImageUntilSomethingNeedsItThenTheBackground)
{
    SurfaceBuffers b;
    b.setBackground(kWhite);
    EXPECT_FALSE(b.hasImage());
    EXPECT_EQ(b.fit(kSize), QRegion(QRect(QPoint(0, 0), kSize)));
    EXPECT_EQ(b.persistent(), blank(kSize, 0xFFFFFF));
    EXPECT_TRUE(b.fit(kSize).isEmpty()); // already that size
    EXPECT_TRUE(b.consistent());
}

TEST(SurfaceBuffers, ScreenDrawingLeavesThePersistentImageAndItsVersion)
{
    SurfaceBuffers b;
    b.setBackground(kWhite);
    (void)fill(b, Layer::Persistent, QRect(10, 10, 20, 20), 0x0000FF);
    const qint64 version = b.persistent().cacheKey();
    const QImage kept = b.persistent();
    EXPECT_EQ(fill(b, Layer::Screen, QRect(100, 50, 5, 5), 0xFF0000), QRegion(100, 50, 5, 5));
    EXPECT_EQ(b.persistent().cacheKey(), version);
    EXPECT_EQ(b.persistent(), kept);
    EXPECT_EQ(b.shown().pixel(102, 52), opaque(0xFF0000));
    EXPECT_EQ(b.shown().pixel(15, 15), opaque(0x0000FF)); // persistent shows through
    EXPECT_TRUE(b.consistent());
}

TEST(SurfaceBuffers, ScreenSharesThePersistentPixelsUntilItIsDrawnOn)
{
    SurfaceBuffers b;
    b.setBackground(kWhite);
    (void)b.fit(kSize);
    // Screen drawing that lands outside writes nothing, and copies nothing.
    EXPECT_TRUE(fill(b, Layer::Screen, QRect(-50, -50, 10, 10), 0xFF0000).isEmpty());
    EXPECT_EQ(b.shown().constBits(), b.persistent().constBits());
    EXPECT_TRUE(b.consistent());
}

TEST(SurfaceBuffers, RestoreRepaintsOnlyTilesWithScreenDrawing)
{
    SurfaceBuffers b;
    b.setBackground(kWhite);
    (void)fill(b, Layer::Screen, QRect(0, 10, 300, 1), 0xFF0000);
    // The exposed strip, in the 64-pixel tile row that holds the stroke.
    EXPECT_EQ(b.restore(QRegion(50, 0, 20, 200)), QRegion(50, 0, 20, 64));
    EXPECT_EQ(b.shown().pixel(60, 10), opaque(0xFFFFFF));
    EXPECT_EQ(b.shown().pixel(40, 10), opaque(0xFF0000));
    // Restoring everything leaves nothing that differs: the screen shows the
    // persistent image itself again.
    EXPECT_FALSE(b.restore(QRegion(0, 0, 300, 200)).isEmpty());
    EXPECT_TRUE(b.restore(QRegion(0, 0, 300, 200)).isEmpty());
    EXPECT_EQ(b.shown().constBits(), b.persistent().constBits());
    EXPECT_TRUE(b.consistent());
}

TEST(SurfaceBuffers, ResizingKeepsWhatFitsAndDropsScreenDrawing)
{
    SurfaceBuffers b;
    b.setBackground(kWhite);
    (void)fill(b, Layer::Persistent, QRect(250, 150, 50, 50), 0x00FF00);
    (void)fill(b, Layer::Screen, QRect(0, 0, 10, 10), 0xFF0000);
    b.setBackground(0x000000FFu);
    EXPECT_EQ(b.fit(QSize(280, 220)), QRegion(0, 0, 280, 220));
    EXPECT_EQ(b.shown(), b.persistent());
    EXPECT_EQ(b.persistent().pixel(260, 160), opaque(0x00FF00));
    EXPECT_EQ(b.persistent().pixel(5, 210), opaque(0xFF0000)); // new area: red background
    EXPECT_EQ(b.persistent().pixel(5, 5), opaque(0xFFFFFF));
    EXPECT_TRUE(b.fit(QSize(0, 10)).isEmpty());
    EXPECT_FALSE(b.hasImage()); // no area, no picture to read back
}

TEST(SurfaceBuffers, LaterVersionOfThePictureIsCopiedOnlyWhereItChanged)
{
    SurfaceBuffers source, target;
    source.setBackground(kWhite);
    target.setBackground(kWhite);
    (void)fill(source, Layer::Persistent, QRect(0, 0, 300, 200), 0x808080);
    (void)target.setPicture(source.persistent(), kSize, false);
    EXPECT_TRUE(target.hasPicture());
    (void)fill(source, Layer::Persistent, QRect(40, 40, 8, 6), 0x0000FF);
    EXPECT_EQ(target.setPicture(source.persistent(), kSize, false), QRegion(40, 40, 8, 6));
    EXPECT_EQ(target.persistent(), source.persistent());
    // An unrelated picture of the same size is copied whole.
    EXPECT_EQ(target.setPicture(blank(kSize, 0x00FF00), kSize, false),
              QRegion(QRect(QPoint(0, 0), kSize)));
    EXPECT_TRUE(target.consistent());
}

// Pixels changed behind the buffers' back are caught by the check.
TEST(SurfaceBuffers, ConsistencyCheckNoticesAScreenThatNoLongerMatches)
{
    SurfaceBuffers b;
    b.setBackground(kWhite);
    (void)fill(b, Layer::Screen, QRect(0, 0, 5, 5), 0xFF0000);
    ASSERT_TRUE(b.consistent());
    const_cast<QImage &>(b.persistent()).setPixel(200, 150, opaque(0x123456));
    EXPECT_FALSE(b.consistent());
}

// Random drawing on both layers, restores, clears and pictures: after each
// step the buffers show what two whole images kept in step by hand show,
// hold their invariant, and ask for a repaint wherever the shown pixels
// changed.
TEST(SurfaceBuffers, RandomStepsMatchTwoWholeImages)
{
    std::mt19937 rng(20240601);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto anyRect = [&] {
        return QRect(pick(340) - 20, pick(240) - 20, 1 + pick(90), 1 + pick(70));
    };
    const QRgb colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x202020};
    SurfaceBuffers b, picture;
    b.setBackground(kWhite);
    picture.setBackground(kWhite);
    (void)b.fit(kSize);
    (void)picture.fit(kSize);
    Reference ref;
    for (int step = 0; step < 400; ++step) {
        const QImage before = b.shown().copy();
        const QRect rect = anyRect();
        const QRgb colour = colours[pick(5)];
        QRegion repaint;
        switch (pick(7)) {
        case 0:
        case 1:
            repaint = fill(b, Layer::Persistent, rect, colour);
            paint(ref.persistent, rect, colour);
            paint(ref.screen, rect, colour);
            break;
        case 2:
        case 3:
            repaint = fill(b, Layer::Screen, rect, colour);
            paint(ref.screen, rect, colour);
            break;
        case 4: {
            repaint = b.restore(QRegion(rect));
            const QRect r = rect.intersected(ref.screen.rect());
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ref.screen.setPixel(x, y, ref.persistent.pixel(x, y));
            break;
        }
        case 5:
            // A picture drawn on elsewhere and assigned again and again.
            (void)fill(picture, Layer::Persistent, anyRect(), colours[pick(5)]);
            repaint = b.setPicture(picture.persistent(), kSize, false);
            ref.persistent = picture.persistent().copy();
            ref.screen = ref.persistent;
            break;
        default:
            if (pick(8) != 0)
                continue;
            b.setBackground(platform::fromQRgb(colour));
            repaint = b.clear();
            ref.persistent = blank(kSize, colour);
            ref.screen = ref.persistent;
            break;
        }
        ASSERT_TRUE(b.consistent()) << "step " << step;
        ASSERT_EQ(b.persistent(), ref.persistent) << "step " << step;
        ASSERT_EQ(b.shown(), ref.screen) << "step " << step;
        ASSERT_TRUE(differences(before, b.shown()).subtracted(repaint).isEmpty())
            << "step " << step;
    }
}
