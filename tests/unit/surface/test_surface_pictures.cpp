// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures between surfaces: PaintPicture, Picture and Image assignment
// (shared pixels, later versions copied in part), BitBlt and Move.

#include "platform/pixels/picture_history.h"
#include "platform/runtime/controls.h"
#include "unit/surface/surface_helpers.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <random>

using namespace testing_surface;

namespace {

// A picture whose every pixel is different: colour from the position.
QImage gradient(int w, int h)
{
    // Red and green repeat after 256 pixels, so blue counts the 256-pixel tiles: (300, 10) gives
    // red 44, green 10, blue 1. In the sizes used here, at most 300 by 200, blue is 0 or 1, so no
    // pixel is white and none can be mistaken for the back colour.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256 + 16 * (y / 256)) % 256));
    return img;
}

} // namespace

// --- PaintPicture -------------------------------------------------------------

TEST(SurfacePaintPicture, CopiesTheWholePictureUnstretched)
{
    const QImage pic = gradient(30, 20);
    auto s = makeSurface(100, 100);
    s->PaintPicture(pic, 40, 50);
    EXPECT_EQ(s->Image().copy(40, 50, 30, 20), pic);
    // The copy above checks the pixels inside the rectangle; the bounds catch anything written
    // outside it.
    EXPECT_EQ(bounds(inked(s->Image())), QRect(40, 50, 30, 20));
}

TEST(SurfacePaintPicture, CopiesASourceRectangle)
{
    const QImage pic = gradient(60, 40);
    auto s = makeSurface(100, 100);
    // The arguments are the destination position and size, then the source position and size. Both
    // sizes are 13 by 7, so nothing is scaled.
    s->PaintPicture(pic, 0, 0, 13, 7, 20, 10, 13, 7);
    EXPECT_EQ(s->Image().copy(0, 0, 13, 7), pic.copy(20, 10, 13, 7));
    // (13, 0) and (0, 7) are the first pixels past the right and bottom edges of the copy.
    EXPECT_EQ(s->Point(13, 0), std::int64_t(kWhite));
    EXPECT_EQ(s->Point(0, 7), std::int64_t(kWhite));
}

TEST(SurfacePaintPicture, StretchesToTheDestinationSize)
{
    const QImage pic = gradient(10, 5);
    auto s = makeSurface(100, 100);
    // Ten columns become 30 and five rows become 20, so a source pixel covers a block 3 wide and 4
    // high. Destination offset (7, 9) must show source pixel (2, 2).
    s->PaintPicture(pic, 5, 5, 30, 20);
    const QImage got = s->Image();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(got.pixel(5 + x, 5 + y), pic.pixel(x / 3, y / 4)) << x << "," << y;
    EXPECT_EQ(bounds(inked(got)).size(), QSize(30, 20));
}

TEST(SurfacePaintPicture, ShrinksAndTakesTheSourceRectangleInto)
{
    const QImage pic = gradient(80, 80);
    auto s = makeSurface(100, 100);
    // A 40 by 40 source goes into 10 by 10, so one destination pixel stands for a 4 by 4 block.
    // The pixel 2 right and 2 down in the block is taken as it is, with no averaging: column 3
    // reads source column 20 + 12 + 2 = 34.
    s->PaintPicture(pic, 0, 0, 10, 10, 20, 20, 40, 40);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(s->Image().pixel(x, y), pic.pixel(20 + 4 * x + 2, 20 + 4 * y + 2));
}

TEST(SurfacePaintPicture, ArgumentsAreInTheSurfaceUnit)
{
    const QImage pic = gradient(20, 20);
    auto s = makeSurface(100, 100, Unit::Twips);
    // At 15 twips to a pixel this is a 10 by 5 pixel copy to (10, 20) from (5, 2). The source
    // rectangle is converted just like the destination.
    s->PaintPicture(pic, 150, 300, 150, 75, 75, 30, 150, 75);
    EXPECT_EQ(s->Image().copy(10, 20, 10, 5), pic.copy(5, 2, 10, 5));
    EXPECT_EQ(bounds(inked(s->Image())), QRect(10, 20, 10, 5));
}

TEST(SurfacePaintPicture, SourceBeyondThePictureLeavesThoseDestinationPixels)
{
    const QImage pic = gradient(10, 10);
    auto s = makeSurface(50, 50);
    // The source asks for 20 by 20 from (5, 5), but the picture ends after 5 more pixels each way.
    // Those 5 by 5 pixels keep their scale instead of being spread over the whole destination.
    s->PaintPicture(pic, 0, 0, 20, 20, 5, 5, 20, 20);
    EXPECT_EQ(s->Image().copy(0, 0, 5, 5), pic.copy(5, 5, 5, 5));
    EXPECT_EQ(bounds(inked(s->Image())), QRect(0, 0, 5, 5));
}

TEST(SurfacePaintPicture, OtherPictureFormatsAreConverted)
{
    QImage pic(4, 4, QImage::Format_ARGB32);
    pic.fill(qRgba(255, 0, 0, 255));
    auto s = makeSurface(10, 10);
    s->PaintPicture(pic, 1, 1);
    EXPECT_EQ(s->Point(2, 2), std::int64_t(kRed));
}

// --- Picture and Image ----------------------------------------------------------

TEST(SurfacePicture, AssignmentSharesPixelsUntilOneSideWrites)
{
    auto a = makeSurface(64, 48);
    a->Line(1, 1, 20, 20, kRed, Mode::FilledBox);
    platform::PictureBox b(nullptr);
    // With AutoRedraw on, the box drawn later goes into the persistent image, which is what
    // Image() returns.
    b.setAutoRedraw(true);
    b.setAutoSize(true);
    b.setPicture(a->Image());
    EXPECT_EQ(b.size(), QSize(64, 48));
    // Equal addresses mean one shared pixel buffer. constBits() is needed here, since bits() would
    // detach the image and make the copy itself.
    EXPECT_EQ(b.Image().constBits(), a->Image().constBits()); // no copy
    // The first write must give b its own pixels. The blue box lies clear of the red one, so all
    // 20 by 20 = 400 red pixels must survive in b while a gets no blue.
    b.Line(30, 30, 40, 40, kBlue, Mode::FilledBox);
    EXPECT_NE(b.Image().constBits(), a->Image().constBits());
    EXPECT_EQ(pixelsOf(a->Image(), kBlue).size(), 0u);
    EXPECT_EQ(pixelsOf(b.Image(), kRed).size(), 400u);
}

TEST(SurfacePicture, ImageIsThePersistentImageAtThatMoment)
{
    auto s = makeSurface(30, 30);
    s->PSet(1, 1, kRed);
    // This QImage shares the surface's pixels, so the next PSet has to detach from it rather than
    // write into the buffer both hold.
    const QImage then = s->Image();
    s->PSet(2, 2, kRed);
    EXPECT_EQ(pixelsOf(then, kRed), (Pixels{{1, 1}}));
    EXPECT_EQ(pixelsOf(s->Image(), kRed), (Pixels{{1, 1}, {2, 2}}));
}

TEST(SurfacePicture, WithoutAutoSizeThePictureIsCutToTheSurface)
{
    const QImage pic = gradient(50, 50);
    auto s = makeSurface(20, 30);
    s->setPicture(pic);
    EXPECT_EQ(s->size(), QSize(20, 30));
    EXPECT_EQ(s->Image(), pic.copy(0, 0, 20, 30));

    auto big = makeSurface(60, 60);
    big->setPicture(pic);
    EXPECT_EQ(big->Image().copy(0, 0, 50, 50), pic);
    EXPECT_EQ(big->Point(55, 55), std::int64_t(kWhite)); // back colour beyond
}

TEST(SurfacePicture, AssignmentReplacesScreenDrawingEverywhere)
{
    // The last argument turns AutoRedraw off, so the red line is on the screen but not in the
    // persistent image. Row 5 would stay red if the assignment renewed just the persistent image.
    auto s = makeSurface(40, 40, Unit::Pixels, false);
    s->Line(0, 5, 39, 5, kRed);
    s->setPicture(gradient(40, 40));
    EXPECT_EQ(s->screenImage(), gradient(40, 40));
}

TEST(SurfacePicture, EmptyPictureLeavesABlankSurface)
{
    auto s = makeSurface(20, 20);
    s->setPicture(gradient(20, 20));
    s->setPicture(QImage());
    EXPECT_EQ(pixelsOf(s->Image(), kWhite).size(), 400u);
}

TEST(SurfacePicture, OtherFormatsAreConverted)
{
    QImage pic(8, 8, QImage::Format_ARGB32_Premultiplied);
    pic.fill(qRgba(0, 0, 255, 255));
    platform::PictureBox b(nullptr);
    b.setAutoSize(true);
    b.setPicture(pic);
    EXPECT_EQ(b.Point(7, 7), std::int64_t(kBlue));
}

// --- Later versions of a picture ----------------------------------------------

class SurfaceLineageTest : public ::testing::Test
{
protected:
    SurfaceLineageTest()
        : source(makeSurface(300, 200))
        , target(makeSurface(300, 200))
    {
        // The tests assign this picture to the target first, which links the two surfaces before
        // either one changes.
        source->setPicture(gradient(300, 200));
    }
    // What a target that was never linked gets: the picture as it is now.
    QImage fullCopy() const
    {
        // A new surface has no earlier version to start from, so it gives the reference result.
        // The final copy() makes the result own its pixels, so holding it does not keep the
        // source's buffer shared.
        auto fresh = makeSurface(300, 200);
        fresh->setPicture(source->Image());
        return fresh->Image().copy();
    }

    std::unique_ptr<Surface> source, target;
};

TEST_F(SurfaceLineageTest, LaterVersionIsCopiedInPartAndMatchesAFullCopy)
{
    target->setPicture(source->Image());
    target->Line(10, 10, 60, 40, kBlue, Mode::FilledBox); // drawn here since
    source->Line(200, 100, 240, 150, kRed, Mode::FilledBox); // changed there
    // Drops the repaints caused by the setup, so the region checked below comes from the second
    // assignment alone.
    target->clearPendingRepaint();
    target->setPicture(source->Image());
    EXPECT_EQ(target->Image(), fullCopy());
    EXPECT_EQ(target->pendingRepaint().boundingRect(),
              QRect(QPoint(10, 10), QPoint(240, 150)));
    // (150, 60) is inside the bounding rectangle but in neither box. The region must stay two
    // separate patches, or the unchanged pixels between them would be repainted too.
    EXPECT_FALSE(target->pendingRepaint().contains(QPoint(150, 60)));
}

// A target still sharing the earlier version with someone else would copy
// all of it to take in the change: it shares the later version instead.
TEST_F(SurfaceLineageTest, ALaterVersionIsSharedWhereTheEarlierOneWasShared)
{
    target->setPicture(source->Image());
    const QImage held = target->Image(); // a third holder, as a capture has
    source->Line(200, 100, 240, 150, kRed, Mode::FilledBox);
    target->setPicture(source->Image());
    EXPECT_EQ(target->Image(), fullCopy());
    EXPECT_EQ(target->Image().constBits(), source->Image().constBits());
    // Once its pixels are its own, the next version is copied in part.
    target->Line(10, 10, 60, 40, kBlue, Mode::FilledBox);
    source->Line(20, 150, 30, 160, kRed, Mode::FilledBox);
    target->setPicture(source->Image());
    EXPECT_EQ(target->Image(), fullCopy());
    EXPECT_NE(target->Image().constBits(), source->Image().constBits());
    // The held image keeps the first version's buffer alive, so that address cannot have been
    // reused and the comparison means something.
    EXPECT_NE(held.constBits(), target->Image().constBits());
}

TEST_F(SurfaceLineageTest, SameVersionAgainRemovesOnlyWhatWasDrawnSince)
{
    target->setPicture(source->Image());
    target->Line(5, 5, 20, 20, kBlue, Mode::FilledBox);
    target->clearPendingRepaint();
    target->setPicture(source->Image());
    EXPECT_EQ(target->Image(), fullCopy());
    // The source has not changed, so the region is exactly the 16 by 16 box drawn on the target,
    // corners included.
    EXPECT_EQ(target->pendingRepaint(), QRegion(QRect(QPoint(5, 5), QPoint(20, 20))));
}

TEST_F(SurfaceLineageTest, ScreenDrawingVanishesOnAssignment)
{
    target->setPicture(source->Image());
    target->setAutoRedraw(false);
    target->Line(0, 150, 299, 150, kBlue);
    // The source changes at (3, 3), far from the blue line on row 150. Copying just the source's
    // changes would leave that line on the screen.
    source->PSet(3, 3, kRed);
    target->setPicture(source->Image());
    EXPECT_EQ(target->screenImage(), fullCopy());
}

// A picture edited elsewhere with no record of how it came about is copied whole.
TEST_F(SurfaceLineageTest, UnrelatedPictureOfTheSameSizeIsCopiedWhole)
{
    target->setPicture(source->Image());
    // setPixel detaches this copy, so it differs from the source in one pixel at the same size.
    // Matching sizes must not be taken for a shared history.
    QImage edited = source->Image();
    edited.setPixel(100, 100, qRgb(1, 2, 3));
    target->setPicture(edited);
    EXPECT_EQ(target->Image(), edited);
}

TEST_F(SurfaceLineageTest, LongHistoriesFallBackToAFullCopy)
{
    target->setPicture(source->Image());
    // The dots stay inside the picture: x runs through 0..299 twice and y, by integer division,
    // climbs from 0 to 199.
    for (int i = 0; i < 600; ++i)
        source->PSet(float(i % 300), float(i / 3), kRed);
    target->setPicture(source->Image());
    EXPECT_EQ(target->Image(), fullCopy());
}

// Random drawing on both sides, with assignments in between and a third
// surface fed from the second, always equals a full copy.
TEST_F(SurfaceLineageTest, RandomEditsAlwaysMatchAFullCopy)
{
    std::mt19937 rng(12345);
    // Gives -40 to max + 39, so coord(300) lies in -40..339 and shapes also cross the edges or
    // miss the surface.
    auto coord = [&](int max) { return float(int(rng() % unsigned(max + 80)) - 40); };
    auto scribble = [&](Surface &s) {
        const platform::Colour c = rng() & 0xFFFFFF;
        switch (rng() % 5) {
        case 0: s.Line(coord(300), coord(200), coord(300), coord(200), c); break;
        case 1: s.Line(coord(300), coord(200), coord(300), coord(200), c, Mode::FilledBox); break;
        case 2: s.Circle(coord(300), coord(200), float(rng() % 40), c); break;
        case 3: s.PSet(coord(300), coord(200), c); break;
        default: s.PaintPicture(gradient(20, 20), coord(300), coord(200)); break;
        }
    };
    auto third = makeSurface(300, 200);
    target->setPicture(source->Image());
    for (int round = 0; round < 60; ++round) {
        // Zero edits are possible, so some rounds assign the same version again.
        for (unsigned i = rng() % 4; i > 0; --i)
            scribble(*source);
        for (unsigned i = rng() % 3; i > 0; --i) {
            // About one edit in four goes to the screen layer alone, which the next assignment
            // must wipe.
            target->setAutoRedraw(rng() % 4 != 0);
            scribble(*target);
        }
        target->setAutoRedraw(true);
        target->setPicture(source->Image());
        ASSERT_EQ(target->Image(), fullCopy()) << "round " << round;
        ASSERT_EQ(target->screenImage(), target->Image()) << "round " << round;
        // The third surface takes part in about half the rounds, so it may have to catch up over
        // several versions at once. Its assignment can also leave it sharing the target's pixels
        // when the next round starts.
        if (rng() % 2) {
            scribble(*third);
            third->setPicture(target->Image());
            ASSERT_EQ(third->Image(), target->Image()) << "round " << round;
        }
    }
}

// --- BitBlt ---------------------------------------------------------------------

TEST(SurfaceBitBlt, CopiesFromTheSourceOffsetIntoTheHdcTarget)
{
    const QImage desktop = gradient(200, 100);
    auto s = makeSurface(50, 40);
    s->BitBlt(desktop, 30, 20);
    EXPECT_EQ(s->Image(), desktop.copy(30, 20, 50, 40));

    // With AutoRedraw off the copy goes to the screen layer, and the persistent image must stay as
    // it was.
    s->setAutoRedraw(false);
    const QImage before = s->Image();
    s->BitBlt(desktop, 0, 0);
    EXPECT_EQ(s->Image(), before);
    EXPECT_EQ(s->screenImage(), desktop.copy(0, 0, 50, 40));
}

TEST(SurfaceBitBlt, SameSizedPictureIsShared)
{
    const QImage desktop = gradient(50, 40);
    auto s = makeSurface(50, 40);
    s->BitBlt(desktop, 0, 0);
    EXPECT_EQ(s->Image().constBits(), desktop.constBits());
}

// --- Move ---------------------------------------------------------------------

struct MoveCase
{
    // The position and size are in this unit, while the expected rectangle is in pixels relative
    // to the container.
    Unit container;
    float left, top, width, height;
    QRect expected;
};

class SurfaceMoveTest : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(SurfaceMoveTest, MoveIsInTheContainersUnit)
{
    const MoveCase c = GetParam();
    Surface container(c.container);
    container.resize(400, 400);
    platform::PictureBox child(&container);
    child.Move(c.left, c.top, c.width, c.height);
    EXPECT_EQ(child.geometry(), c.expected);
}

// Twips are divided by 15 and exact halves go to the even pixel: 7.5 is 0.5 pixels and becomes 0,
// 22.5 is 1.5 and becomes 2. A negative position is kept, but a negative width becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurfaceMoveTest,
    ::testing::Values(MoveCase{Unit::Twips, 150, 300, 1500, 750, QRect(10, 20, 100, 50)},
                      MoveCase{Unit::Twips, 7.5f, 22.5f, 15, 15, QRect(0, 2, 1, 1)},
                      MoveCase{Unit::Pixels, 10, 20, 100, 50, QRect(10, 20, 100, 50)},
                      MoveCase{Unit::Pixels, -5, 6, -3, 2, QRect(-5, 6, 0, 2)}));

TEST(SurfaceMove, FarPositionsStayFarWithoutOverflow)
{
    Surface container(Unit::Twips);
    platform::PictureBox child(&container);
    // 1e30 twips is far beyond the range of int, and converting such a float directly is undefined
    // in C++, so it has to be limited first. The size still converts normally, to 2 by 3 pixels.
    child.Move(-1e9f, 1e30f, 30, 45);
    EXPECT_LT(child.x(), -1000000);
    EXPECT_GT(child.y(), 1000000);
    EXPECT_EQ(child.size(), QSize(2, 3));
}

// A window moves in screen twips.
TEST(SurfaceMove, WindowMovesInTwips)
{
    // The window's own unit is pixels, yet 1500 must come out as 100: without a container its
    // scale plays no part in Move.
    Surface window(Unit::Pixels);
    window.Move(1500, 750, 3000, 1500);
    EXPECT_EQ(window.geometry(), QRect(100, 50, 200, 100));
}

TEST(SurfaceMove, WithoutASizeKeepsTheSize)
{
    Surface container(Unit::Pixels);
    platform::PictureBox child(&container);
    child.resize(33, 44);
    child.Move(5, 6);
    EXPECT_EQ(child.geometry(), QRect(5, 6, 33, 44));
}

// A picture box moved to a new size keeps its persistent image where it fits.
TEST(SurfaceMove, ResizingKeepsThePersistentImage)
{
    Surface container(Unit::Pixels);
    platform::PictureBox child(&container);
    child.setAutoRedraw(true);
    child.Move(0, 0, 20, 20);
    child.Line(2, 2, 5, 5, kRed, Mode::FilledBox);
    // Wider and shorter at once: the red box still fits in the 10 rows left, and the new columns
    // from 20 on must show the back colour.
    child.Move(0, 0, 40, 10);
    EXPECT_EQ(child.Image().size(), QSize(40, 10));
    EXPECT_EQ(pixelsOf(child.Image(), kRed), boxPixels(2, 2, 5, 5));
    EXPECT_EQ(child.Point(30, 5), std::int64_t(kWhite));
}
