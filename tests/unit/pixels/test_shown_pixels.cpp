// SPDX-License-Identifier: GPL-3.0-or-later
// What a window must still be sent of a picture it may already show: only
// what it lacks, and everything again once the picture changed, moved, or
// the server lost the window's pixels.

#include "platform/pixels/shown_pixels.h"

#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using platform::ShownPixels;

namespace {

QImage picture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(0xFF336699u);
    return image;
}

const QRegion kWhole(0, 0, 64, 48);
const QRegion kLeft(0, 0, 32, 48);
const QRegion kRight(32, 0, 32, 48);

TEST(ShownPixels, SendsOnlyWhatTheWindowLacks)
{
    ShownPixels shown;
    const QImage image = picture();
    EXPECT_EQ(shown.take(image, {}, kLeft), kLeft);
    // Exposed twice for one map: the second time there is nothing to send.
    EXPECT_EQ(shown.take(image, {}, kWhole), kRight);
    EXPECT_TRUE(shown.take(image, {}, kWhole).isEmpty());
    // A copy of the picture holds the same pixels.
    const QImage copy = image;
    EXPECT_TRUE(shown.take(copy, {}, kLeft).isEmpty());
}

struct Change
{
    std::string name;
    std::function<void(ShownPixels &, QImage &, QPoint &)> apply;
    QRegion resent; // of kWhole, sent again afterwards
};

TEST(ShownPixels, SendsAgainWhatMayHaveChanged)
{
    const Change changes[] = {
        {"a pixel written", [](ShownPixels &, QImage &image, QPoint &) { image.setPixel(5, 5, 0); },
         kWhole},
        {"pixels fetched for writing",
         [](ShownPixels &, QImage &image, QPoint &) { image.bits(); }, kWhole},
        {"another picture", [](ShownPixels &, QImage &image, QPoint &) { image = picture(); },
         kWhole},
        {"placed elsewhere", [](ShownPixels &, QImage &, QPoint &origin) { origin = {1, 0}; },
         kWhole},
        {"part lost", [](ShownPixels &s, QImage &, QPoint &) { s.lose(kRight); }, kRight},
        {"all lost", [](ShownPixels &s, QImage &, QPoint &) { s.loseAll(); }, kWhole},
        {"only read", [](ShownPixels &, QImage &image, QPoint &) { (void)image.constBits(); },
         QRegion()},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        ShownPixels shown;
        QImage image = picture();
        QPoint origin;
        shown.take(image, origin, kWhole);
        change.apply(shown, image, origin);
        EXPECT_EQ(shown.take(image, origin, kWhole), change.resent);
    }
}

TEST(ShownPixels, KeepsNothingOfANullPictureOrOfScatteredParts)
{
    ShownPixels shown;
    EXPECT_EQ(shown.take(QImage(), {}, kLeft), kLeft);
    EXPECT_EQ(shown.take(QImage(), {}, kLeft), kLeft);
    // Scattered dots are not all remembered (each later step would walk
    // them): some are sent again, but nothing unsent counts as shown.
    const QImage image = picture();
    QRegion dots;
    for (int i = 0; i < 100; ++i)
        dots += QRect(i % 10 * 6, i / 10 * 4, 1, 1);
    for (const QRect &dot : dots)
        shown.take(image, {}, QRegion(dot));
    const QRegion again = shown.take(image, {}, dots);
    EXPECT_FALSE(again.isEmpty());
    EXPECT_TRUE(again.subtracted(dots).isEmpty());
    EXPECT_EQ(shown.take(image, {}, kWhole).subtracted(dots), kWhole.subtracted(dots));
}

} // namespace
