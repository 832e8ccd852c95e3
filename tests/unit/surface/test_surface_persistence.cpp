// SPDX-License-Identifier: GPL-3.0-or-later
// Persistent image versus screen: what AutoRedraw changes, and how every
// repaint of an area brings the persistent image back there.

#include "platform/runtime/controls.h"
#include "unit/surface/surface_helpers.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace testing_surface;

namespace {

// A surface whose persistent image is a blue box on white, drawn with
// AutoRedraw on, then switched off.
std::unique_ptr<Surface> withPersistentBox()
{
    auto s = makeSurface(200, 120);
    s->Line(10, 10, 29, 29, kBlue, Mode::FilledBox);
    s->setAutoRedraw(false);
    return s;
}

} // namespace

TEST(SurfacePersistence, AutoRedrawOffDrawsOnTheScreenOnly)
{
    auto s = withPersistentBox();
    const QImage before = s->Image();
    s->Line(0, 50, 199, 50, kRed);
    s->PSet(5, 5, kRed);
    s->Circle(100, 80, 10, kRed);
    EXPECT_EQ(s->Image(), before);
    EXPECT_EQ(pixelsOf(s->Image(), kRed).size(), 0u);
    EXPECT_EQ(s->screenImage().pixel(120, 50), rgb(kRed));
    EXPECT_EQ(s->screenImage().pixel(5, 5), rgb(kRed));
    EXPECT_EQ(s->screenImage().pixel(15, 15), rgb(kBlue)); // persistent shows through
}

TEST(SurfacePersistence, AutoRedrawOnDrawsIntoThePersistentImageAndShowsIt)
{
    auto s = makeSurface(50, 50);
    s->Line(0, 5, 49, 5, kRed);
    EXPECT_EQ(pixelsOf(s->Image(), kRed).size(), 50u);
    EXPECT_EQ(s->screenImage(), s->Image());
}

TEST(SurfacePersistence, RefreshShowsThePersistentImageEverywhere)
{
    auto s = withPersistentBox();
    for (int y = 0; y < 120; y += 7)
        s->Line(0, float(y), 199, float(119 - y), kRed);
    ASSERT_NE(s->screenImage(), s->Image());
    s->Refresh();
    EXPECT_EQ(s->screenImage(), s->Image());
    EXPECT_EQ(s->screenImage().pixel(15, 15), rgb(kBlue));
}

TEST(SurfacePersistence, ClsWithAutoRedrawOffRemovesScreenDrawingOnly)
{
    auto s = withPersistentBox();
    s->Line(0, 15, 199, 15, kRed);
    s->Cls();
    EXPECT_EQ(s->screenImage(), s->Image());
    EXPECT_EQ(pixelsOf(s->Image(), kBlue), boxPixels(10, 10, 29, 29)); // kept
    EXPECT_EQ(s->CurrentX(), 0.f);
    EXPECT_EQ(s->CurrentY(), 0.f);
}

TEST(SurfacePersistence, ClsWithAutoRedrawOnClearsThePersistentImageToBackColor)
{
    auto s = withPersistentBox();
    s->Line(0, 15, 199, 15, kRed); // on the screen
    s->setAutoRedraw(true);
    s->setBackColor(kGreen);
    s->Line(0, 90, 199, 90, kRed);
    s->setCurrentX(40);
    s->Cls();
    EXPECT_EQ(pixelsOf(s->Image(), kGreen).size(), 200u * 120u);
    EXPECT_EQ(s->screenImage(), s->Image());
    EXPECT_EQ(s->CurrentX(), 0.f);
}

// A colour swatch: a picture box whose back colour is set again and again.
TEST(SurfacePersistence, NewBackColorShowsAtOnce)
{
    platform::PictureBox swatch(nullptr);
    swatch.resize(13, 17);
    EXPECT_EQ(swatch.Point(3, 3), std::int64_t(kWhite));
    swatch.setBackColor(kRed);
    EXPECT_EQ(pixelsOf(swatch.screenImage(), kRed).size(), 13u * 17u);
    swatch.clearPendingRepaint();
    swatch.setBackColor(kBlue);
    EXPECT_EQ(swatch.Point(12, 16), std::int64_t(kBlue));
    EXPECT_EQ(swatch.pendingRepaint(), QRegion(swatch.rect()));
    swatch.clearPendingRepaint();
    swatch.setBackColor(kBlue); // no change, no repaint
    EXPECT_TRUE(swatch.pendingRepaint().isEmpty());
}

TEST(SurfacePersistence, SystemBackColorResolves)
{
    Surface s(Unit::Pixels);
    s.resize(4, 4);
    s.setBackColor(platform::kSystemWindowBackground);
    s.Cls();
    EXPECT_EQ(s.Point(1, 1), std::int64_t(platform::resolveColour(platform::kSystemWindowBackground)));
}

// Drawing into the persistent image over screen-only strokes shows the
// persistent image there; strokes elsewhere stay.
TEST(SurfacePersistence, PersistentDrawingOverScreenStrokesShowsPersistentThere)
{
    auto s = withPersistentBox();
    s->Line(0, 60, 199, 60, kRed);
    s->Line(0, 100, 199, 100, kRed);
    s->setAutoRedraw(true);
    s->Line(50, 40, 80, 70, kGreen, Mode::FilledBox);
    EXPECT_EQ(s->screenImage().pixel(60, 60), rgb(kGreen));
    EXPECT_EQ(s->screenImage().pixel(150, 100), rgb(kRed));
    EXPECT_EQ(s->screenImage().pixel(150, 60), rgb(kRed));
}

// The screen keeps its own buffer between strokes; what changes in the
// persistent image while nothing differs must still show in the next stroke.
TEST(SurfacePersistence, PersistentChangesBetweenStrokesReachTheScreen)
{
    auto s = withPersistentBox();
    s->Line(0, 60, 199, 60, kRed);
    s->Refresh();
    s->setAutoRedraw(true);
    s->Line(100, 10, 150, 30, kGreen, Mode::FilledBox);
    s->setAutoRedraw(false);
    s->Line(0, 100, 199, 100, kRed);
    EXPECT_EQ(s->screenImage().pixel(120, 20), rgb(kGreen));
    EXPECT_EQ(s->screenImage().pixel(120, 60), rgb(kWhite));
    EXPECT_EQ(s->screenImage().pixel(120, 100), rgb(kRed));
    s->Refresh();
    EXPECT_EQ(s->screenImage(), s->Image());
}

// What the window system repaints (another window moved off) shows the
// persistent image there, and only there.
TEST(SurfacePersistence, ExposedAreaShowsThePersistentImage)
{
    auto s = withPersistentBox();
    s->Line(0, 15, 199, 15, kRed);
    s->clearPendingRepaint();
    s->windowExposed(QRegion(50, 0, 20, 120));
    EXPECT_EQ(rowText(s->screenImage(), 15, 45, 74, kRed),
              "#####....................#####");
    // Repainted: the exposed strip where strokes were (their 64-pixel tile
    // row), not the whole strip.
    EXPECT_EQ(s->pendingRepaint(), QRegion(50, 0, 20, 64));
}

// --- Children uncovering the surface ------------------------------------------

class SurfaceChildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        surface = withPersistentBox();
        child = new platform::PictureBox(surface.get());
        child->setGeometry(100, 40, 20, 30);
        surface->show();
        QApplication::processEvents();
        // Strokes across the whole surface, under the child too.
        for (int y = 0; y < 120; y += 2)
            surface->Line(0, float(y), 199, float(y), kRed);
    }
    void TearDown() override
    {
        surface.reset();
    }
    bool stroke(int x, int y) const { return surface->screenImage().pixel(x, y) == rgb(kRed); }

    std::unique_ptr<Surface> surface;
    platform::PictureBox *child = nullptr;
};

TEST_F(SurfaceChildTest, MovingAwayShowsThePersistentImageWhereItWas)
{
    child->move(150, 40);
    for (int y = 40; y < 70; y += 2) {
        EXPECT_FALSE(stroke(100, y));
        EXPECT_FALSE(stroke(119, y));
        EXPECT_TRUE(stroke(99, y));  // next to where it was
        EXPECT_TRUE(stroke(120, y));
    }
    EXPECT_TRUE(stroke(110, 38));
    EXPECT_TRUE(stroke(110, 70));
}

TEST_F(SurfaceChildTest, OverlappingMoveRestoresOnlyTheUncoveredPart)
{
    child->move(110, 40);
    EXPECT_FALSE(stroke(105, 50));
    EXPECT_TRUE(stroke(115, 50)); // covered before and after
}

TEST_F(SurfaceChildTest, HidingShowsThePersistentImageUnderIt)
{
    child->hide();
    EXPECT_FALSE(stroke(100, 40));
    EXPECT_FALSE(stroke(119, 68));
    EXPECT_TRUE(stroke(99, 40));
}

TEST_F(SurfaceChildTest, ShrinkingShowsThePersistentImageWhereItWas)
{
    child->resize(10, 30);
    EXPECT_FALSE(stroke(115, 50));
    EXPECT_TRUE(stroke(105, 50));
}

TEST_F(SurfaceChildTest, HidingTheSurfaceItselfKeepsStrokes)
{
    surface->hide();
    EXPECT_TRUE(stroke(110, 50));
}

// An eraser: a child dragged across strokes wipes its path back to the
// persistent image, and only its path.
TEST_F(SurfaceChildTest, DraggedChildWipesItsPath)
{
    for (int x = 100; x <= 160; x += 3)
        child->move(x, 40);
    EXPECT_FALSE(stroke(130, 50));
    EXPECT_TRUE(stroke(130, 20));
    EXPECT_TRUE(stroke(130, 80));
    EXPECT_TRUE(stroke(15, 14)); // far from its path
}

// --- What is scheduled for repaint -----------------------------------------------

struct DamageCase
{
    const char *name;
    std::function<void(Surface &)> draw;
    QRect expected;
};

class SurfaceDamageTest : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(SurfaceDamageTest, RepaintIsScheduledForWhatWasDrawn)
{
    for (bool autoRedraw : {false, true}) {
        auto s = makeSurface(300, 200, Unit::Pixels, autoRedraw);
        s->Image(); // the blank image exists: its creation is not part of the case
        s->clearPendingRepaint();
        GetParam().draw(*s);
        EXPECT_EQ(s->pendingRepaint().boundingRect(), GetParam().expected) << autoRedraw;
        EXPECT_EQ(bounds(inked(s->screenImage())), GetParam().expected) << autoRedraw;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurfaceDamageTest,
    ::testing::Values(
        DamageCase{"segment", [](Surface &s) { s.Line(40, 50, 41, 50, kRed); }, QRect(40, 50, 2, 1)},
        DamageCase{"diagonal", [](Surface &s) { s.Line(40, 50, 30, 58, kRed); },
                   QRect(QPoint(30, 50), QPoint(40, 58))},
        DamageCase{"wide",
                   [](Surface &s) {
                       s.setDrawWidth(3);
                       s.Line(40, 50, 41, 50, kRed);
                   },
                   QRect(QPoint(39, 49), QPoint(42, 51))},
        DamageCase{"dot", [](Surface &s) { s.PSet(7, 9, kRed); }, QRect(7, 9, 1, 1)},
        DamageCase{"box", [](Surface &s) { s.Line(10, 20, 60, 80, kRed, Mode::Box); },
                   QRect(QPoint(10, 20), QPoint(60, 80))},
        DamageCase{"circle", [](Surface &s) { s.Circle(100, 100, 20, kRed); },
                   QRect(80, 80, 41, 41)},
        DamageCase{"clipped", [](Surface &s) { s.Line(-50, 10, 20, 10, kRed); },
                   QRect(0, 10, 21, 1)}),
    [](const auto &info) { return std::string(info.param.name); });

// A box's damage is its four sides, not its whole inside.
TEST(SurfaceDamage, BoxOutlineSchedulesOnlyItsSides)
{
    auto s = makeSurface(400, 300, Unit::Pixels, false);
    s->Image();
    s->clearPendingRepaint();
    s->Line(10, 10, 389, 289, kRed, Mode::Box);
    EXPECT_FALSE(s->pendingRepaint().contains(QPoint(200, 150)));
    EXPECT_TRUE(s->pendingRepaint().contains(QPoint(200, 10)));
}

TEST(SurfaceDamage, NothingDrawnSchedulesNothing)
{
    auto s = makeSurface(100, 100, Unit::Pixels, false);
    s->Image();
    s->clearPendingRepaint();
    s->Line(-50, -50, -10, -10, kRed);
    s->Circle(500, 500, 20, kRed);
    s->setDrawStyle(5);
    s->Line(0, 0, 99, 99, kRed);
    EXPECT_TRUE(s->pendingRepaint().isEmpty());
}

TEST(SurfaceDamage, RefreshSchedulesOnlyWhereScreenDrawingWas)
{
    auto s = makeSurface(2000, 1000, Unit::Pixels, false);
    s->Image();
    s->Line(100, 100, 110, 104, kRed);
    s->clearPendingRepaint();
    s->Refresh();
    const QRect area = s->pendingRepaint().boundingRect();
    EXPECT_TRUE(area.contains(QRect(QPoint(100, 100), QPoint(110, 104))));
    EXPECT_LE(area.width() * area.height(), 128 * 128);
    EXPECT_EQ(s->screenImage(), s->Image());
}

// Drawing that changes no pixel schedules nothing and leaves the picture's
// version alone, so surfaces sharing it need not copy anything.
TEST(SurfaceDamage, DrawingThatChangesNothingSchedulesNothing)
{
    for (bool autoRedraw : {false, true}) {
        auto s = makeSurface(100, 100, Unit::Pixels, autoRedraw);
        s->Line(10, 10, 50, 50, kRed, Mode::FilledBox);
        const qint64 version = s->screenImage().cacheKey();
        s->clearPendingRepaint();
        s->PSet(20, 20, kRed);
        s->setDrawWidth(5);
        s->PSet(30, 30, kRed);
        s->Line(12, 40, 48, 14, kRed);
        s->setDrawWidth(1);
        s->Line(11, 11, 49, 49, kRed, Mode::Box);
        s->PaintPicture(s->screenImage(), 10, 10, 20, 20, 10, 10, 20, 20);
        EXPECT_TRUE(s->pendingRepaint().isEmpty()) << autoRedraw;
        EXPECT_EQ(s->screenImage().cacheKey(), version) << autoRedraw;
        s->PSet(60, 60, kRed);
        EXPECT_EQ(bounds(pixelsOf(s->screenImage(), kRed)).bottomRight(), QPoint(60, 60));
        EXPECT_EQ(s->pendingRepaint(), QRegion(60, 60, 1, 1));
    }
}

TEST(SurfacePersistence, NewBackColorKeepsAnAssignedPicture)
{
    auto s = makeSurface(10, 10);
    QImage pic(10, 10, QImage::Format_RGB32);
    pic.fill(rgb(kBlue));
    s->setPicture(pic);
    s->setBackColor(kRed);
    EXPECT_EQ(pixelsOf(s->Image(), kBlue).size(), 100u);
}
