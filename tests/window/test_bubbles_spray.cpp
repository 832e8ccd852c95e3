// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas timers: "泡1" bubbles while a button is held, spray dots, and
// when they tick at all.

#include "support/fresh_program.h"

#include "platform/pixels/colour.h"

#include <cmath>
#include <set>

using namespace testsupport;

namespace {

// Packed with red in the lowest byte and blue in the third, the reverse of QRgb, so tests pass
// these through pixelOf() before comparing them with screen pixels. Pen and dialog colour differ
// so that a pixel shows which of the two drew it.
constexpr platform::Colour kPen = 0x000000FFu;    // red
constexpr platform::Colour kDialog = 0x00FF0000u; // blue

// Compares the present screen with `before` pixel by pixel, in row order. `before` has to be at
// least as large as the present picture. A pixel repainted in the colour it already had is not
// reported.
std::vector<QPoint> changedSince(const QImage &before)
{
    std::vector<QPoint> out;
    const QImage now = canvas().screenImage();
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (now.pixel(x, y) != before.pixel(x, y))
                out.emplace_back(x, y);
    return out;
}

// The next draws of the generator, without consuming them.
std::vector<float> peekDraws(std::uint64_t seed, int n)
{
    // Seeding here discards whatever state the generator had; a caller cannot go back to it.
    platform::Random::seed(seed);
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
        out.push_back(platform::Random::next());
    // Rewinds to the same seed, so the next n draws the program makes are the ones returned.
    platform::Random::seed(seed);
    return out;
}

// Scales draws to 0..255 by rounding to nearest, not by truncating: 0.5 gives 127.5 and so 128,
// where a floor would give 127.
QRgb colourOf(float r1, float r2, float r3)
{
    auto c = [](float r) { return int(std::nearbyint(255.0 * r)); };
    return qRgb(c(r1), c(r2), c(r3));
}

} // namespace

// Drives Timer2 by hand with a known seed and works out from the generator's draws where the
// bubble must appear, how large it is and in which colour.
class Bubbles : public FreshProgram
{
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        canvas().setForeColor(kPen);
        palette().CommonDialog1->Color = kDialog;
    }

    // One Timer2 tick, from a seed chosen so that its bubble lies wholly on
    // the canvas: what it changed, the bubble's centre and radius in pixels
    // and the colour drawn for it.
    struct Tick { std::vector<QPoint> changed; QPointF centre; double radius; QRgb colour; };
    // Tries seeds upwards until the bubble fits. peekDraws leaves the generator at the seed it
    // looked at, so the tick that follows uses up these same six draws: x, y, radius, then red,
    // green and blue.
    Tick tickOnCanvas(std::uint64_t seed)
    {
        for (;; ++seed) {
            const std::vector<float> r = peekDraws(seed, 6);
            // Positions are whole numbers at 15 to a pixel. A draw of 0.5 gives 7500, which is
            // pixel 500.
            const QPointF c(std::floor(std::floor(15000.0 * r[0]) / 15.0),
                            std::floor(std::floor(15000.0 * r[1]) / 15.0));
            // The radius keeps its fraction of a pixel. A draw of 0.35 gives about 350, so 23.3
            // pixels; the largest is 999, or 66.6 pixels.
            const double radius = std::floor(1000.0 * r[2]) / 15.0;
            // Leaves a margin at each edge and refuses tiny radii, so that a whole ring with an
            // inside can be checked.
            if (radius > 4 && c.x() - radius > 2 && c.y() - radius > 2 && c.x() + radius < 797
                && c.y() + radius < 797) {
                const QImage before = canvas().screenImage();
                canvas().Timer2->tick();
                EXPECT_EQ(canvas().BubbleX, std::int16_t(std::floor(15000.0 * r[0])));
                EXPECT_EQ(canvas().BubbleY, std::int16_t(std::floor(15000.0 * r[1])));
                EXPECT_EQ(canvas().BubbleR, std::int16_t(std::floor(1000.0 * r[2])));
                return {changedSince(before), c, radius, colourOf(r[3], r[4], r[5])};
            }
        }
    }

    // Judges the changed pixels by their distance from the centre. It reads colours from the
    // present screen, so it must run before anything else is drawn over the bubble.
    static void expectRing(const Tick &t, QRgb outline, std::optional<QRgb> interior)
    {
        ASSERT_FALSE(t.changed.empty());
        int outlinePixels = 0;
        for (const QPoint &p : t.changed) {
            const double d = std::hypot(p.x() - t.centre.x(), p.y() - t.centre.y());
            const QRgb c = shownAt(p);
            outlinePixels += c == outline;
            EXPECT_LE(d, t.radius + 1.5);
            // Within 1.5 pixels of the radius, rounding may leave either outline or fill. Further
            // in, a changed pixel must have the fill colour, and a hollow bubble may have changed
            // nothing.
            if (d >= t.radius - 1.5)
                EXPECT_TRUE(c == outline || (interior && c == *interior)) << std::hex << c;
            else if (interior)
                EXPECT_EQ(c, *interior) << "at distance " << d;
            else
                ADD_FAILURE() << "hollow bubble filled at distance " << d;
        }
        // A closed ring one pixel thick has about 5.7 pixels per pixel of radius. For radius 20
        // that is some 113, and 80 are asked for, so a broken or partial ring fails.
        EXPECT_GE(outlinePixels, 4 * t.radius); // a whole ring in the outline colour
        if (interior) {
            // Fill pixels that already had this colour are missing from `changed`, so the centre
            // is read directly.
            EXPECT_EQ(shownAt(t.centre.toPoint()), *interior);
        }
    }
};

TEST_F(Bubbles, LeftButtonScattersHollowRandomColourBubbles)
{
    palette().Option7->setValue(true);
    EXPECT_FALSE(canvas().Timer2->Enabled());
    press(1, 400, 400);
    EXPECT_EQ(canvas().PressCount, 1);
    EXPECT_TRUE(canvas().Timer2->Enabled());
    const Tick t = tickOnCanvas(100);
    expectRing(t, t.colour, std::nullopt);
    // Style 1 leaves shapes hollow; style 0, seen after a right-button hold, fills them.
    EXPECT_EQ(canvas().FillStyle(), 1);
    release(1, 400, 400);
    EXPECT_FALSE(canvas().Timer2->Enabled());
}

TEST_F(Bubbles, RightButtonFillsBlackInTheDialogColourAndTheFillStaysSolid)
{
    palette().Option7->setValue(true);
    press(2, 400, 400);
    EXPECT_EQ(canvas().PressCount, 2);
    EXPECT_TRUE(canvas().Timer2->Enabled());
    expectRing(tickOnCanvas(300), pixelOf(kDialog), qRgb(0, 0, 0));
    release(2, 400, 400);
    EXPECT_EQ(canvas().FillStyle(), 0);

    // The solid fill carries over: a rectangle comes out filled black.
    palette().Option9->setValue(true);
    drag(1, {{600, 600}, {650, 640}});
    EXPECT_EQ(shown(625, 620), qRgb(0, 0, 0));
    EXPECT_EQ(shown(600, 620), pixelOf(kDialog));

    // A "泡2" press now draws a filled circle, then makes fills transparent.
    palette().Option10->setValue(true);
    press(1, 300, 700);
    EXPECT_EQ(canvas().FillStyle(), 1);
    // 45 units are 3 pixels. In a smaller circle the centre pixel could belong to the outline.
    if (canvas().BubbleR >= 45) {
        EXPECT_EQ(shown(300, 700), qRgb(0, 0, 0));
    }
    release(1, 300, 700);
}

TEST_F(Bubbles, FirstLeftBubbleAfterARightHoldIsStillFilled)
{
    palette().Option7->setValue(true);
    press(2, 400, 400);
    canvas().Timer2->tick();
    release(2, 400, 400);
    press(1, 400, 400);
    const Tick first = tickOnCanvas(500);
    // The tick draws with the fill style it finds and only afterwards leaves it transparent, so
    // the solid fill from the right button lasts for one more bubble.
    expectRing(first, first.colour, qRgb(0, 0, 0));
    EXPECT_EQ(canvas().FillStyle(), 1);
    const Tick second = tickOnCanvas(900);
    // Each Tick is compared with a picture taken just before it, so the first bubble does not
    // count here.
    expectRing(second, second.colour, std::nullopt);
    release(1, 400, 400);
}

TEST_F(Bubbles, NothingWithoutExactlyOneButtonHeld)
{
    palette().Option7->setValue(true);
    const QImage before = canvas().screenImage();
    canvas().Timer2->tick(); // PressCount 0
    EXPECT_TRUE(changedSince(before).empty());

    press(2, 400, 400);
    press(1, 400, 400); // left on top of right: PressCount 3
    EXPECT_EQ(canvas().PressCount, 3);
    EXPECT_FALSE(canvas().Timer2->Enabled());
    // tick() is called by hand although the timer is disabled, so this checks that the handler
    // itself refuses a PressCount of 3.
    for (int i = 0; i < 20; ++i)
        canvas().Timer2->tick();
    EXPECT_TRUE(changedSince(before).empty());
    release(1, 400, 400);

    // Other tools never start it; choosing another tool mid-hold stops it.
    palette().Option1->setValue(true);
    press(1, 400, 400);
    EXPECT_FALSE(canvas().Timer2->Enabled());
    release(1, 400, 400);
    palette().Option7->setValue(true);
    press(1, 400, 400);
    EXPECT_TRUE(canvas().Timer2->Enabled());
    palette().Option8->setValue(true);
    EXPECT_FALSE(canvas().Timer2->Enabled());
    release(1, 400, 400);
}

TEST_F(Bubbles, AfterAnEraserStrokeBubbleTicksDrawAndRepaintNothing)
{
    palette().Option4->setValue(true);
    drag(1, {{100, 100}, {120, 100}});
    palette().Option7->setValue(true);
    press(1, 400, 400);
    const QImage before = canvas().screenImage();
    for (int i = 0; i < 50; ++i) {
        // Cleared before each tick, so that a repaint asked for by any one of the 50 is noticed.
        canvas().clearPendingRepaint();
        canvas().Timer2->tick();
        EXPECT_TRUE(canvas().pendingRepaint().isEmpty());
    }
    EXPECT_TRUE(changedSince(before).empty());
    release(1, 400, 400);
}

TEST_F(Bubbles, TimerRunsOnItsOwnWhileHeld)
{
    palette().Option7->setValue(true);
    press(1, 400, 400);
    const QImage before = canvas().screenImage();
    // Centres range up to pixel 999, beyond the 797 that tickOnCanvas accepts, so a single tick
    // might show nothing; twenty make a visible change very likely.
    EXPECT_TRUE(processEventsUntil([&] { return canvas().Timer2->tickCount() >= 20; }));
    EXPECT_FALSE(changedSince(before).empty());
    release(1, 400, 400);
}

TEST_F(Bubbles, SecondBubbleToolSizesEachCircleFreshWithThePenOverRandomOnRight)
{
    palette().Option10->setValue(true);
    press(2, 400, 400);
    // Taken after the press, so the circle drawn by the press itself is not counted.
    const QImage before = canvas().screenImage();
    std::set<std::int16_t> radii;
    for (int i = 0; i < 5; ++i) {
        move(2, 400 + 10 * i, 400);
        radii.insert(canvas().BubbleR);
    }
    release(2, 440, 400);
    // Radii are random, so one repeat among the five is tolerated.
    EXPECT_GE(radii.size(), 4u); // a new radius per move, as each tick draws one
    // Right button: the last circle drawn at each move is in the pen colour.
    std::set<QRgb> colours;
    for (const QPoint &p : changedSince(before))
        colours.insert(shownAt(p));
    EXPECT_TRUE(colours.count(pixelOf(kPen)));
}

// Ticks Timer3 by hand and checks where the dots fall relative to the pointer, whose position is
// counted at 15 units to a pixel.
class Spray : public FreshProgram
{
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        canvas().setForeColor(kPen);
        palette().Option5->setValue(true);
    }
    static void expectInSquareAboveLeft(const std::vector<QPoint> &dots, int sprayX, int sprayY)
    {
        // Each offset is 0 to 349 units left of or above the pointer. For 4500 the square runs
        // from floor(4151 / 15) = 276 to 300, both included, 25 pixels across. The division is
        // floored because integer division would round towards zero near the canvas edge, where
        // the value is negative.
        const QRect square(QPoint(int(std::floor((sprayX - 349) / 15.0)),
                                  int(std::floor((sprayY - 349) / 15.0))),
                           QPoint(sprayX / 15, sprayY / 15));
        for (const QPoint &p : dots) {
            EXPECT_TRUE(square.contains(p)) << p.x() << "," << p.y();
            EXPECT_EQ(shownAt(p), pixelOf(kPen));
        }
    }
};

TEST_F(Spray, FirstDotLandsOnThePressPointAndTheRestAboveLeft)
{
    EXPECT_FALSE(canvas().Timer3->Enabled());
    press(1, 300, 300);
    EXPECT_TRUE(canvas().Timer3->Enabled());
    canvas().Timer3->tick();
    EXPECT_EQ(shown(300, 300), pixelOf(kPen));
    std::vector<QPoint> first = changedPixels();
    // In a fresh program the offsets start at zero and a tick draws before it picks new ones, so
    // the first dot is exactly one pixel at the pointer.
    EXPECT_EQ(first.size(), 1u);

    for (int i = 0; i < 300; ++i)
        canvas().Timer3->tick();
    const std::vector<QPoint> dots = changedPixels();
    // Dots may fall on one another: 300 ticks over 625 pixels leave fewer than 300 distinct ones.
    EXPECT_GT(dots.size(), 100u);
    expectInSquareAboveLeft(dots, 4500, 4500);
    QRect spread;
    for (const QPoint &p : dots)
        spread |= QRect(p, QSize(1, 1));
    EXPECT_GE(spread.width(), 20); // dots spread over the square
    EXPECT_GE(spread.height(), 20);

    // The square follows the pointer.
    palette().Command3->click();
    move(1, 600, 200);
    for (int i = 0; i < 100; ++i)
        canvas().Timer3->tick();
    expectInSquareAboveLeft(changedPixels(), 9000, 3000);
    release(1, 600, 200);
    EXPECT_FALSE(canvas().Timer3->Enabled());
}

TEST_F(Spray, NextStrokeStartsWithTheOffsetsLeftBehind)
{
    press(1, 300, 300);
    for (int i = 0; i < 5; ++i)
        canvas().Timer3->tick();
    release(1, 300, 300);
    palette().Command3->click();
    const int dx = canvas().SprayDX1, dy = canvas().SprayDY1;
    // With both offsets zero the dot would land on the press point and prove nothing. As 7500 is a
    // multiple of 15, even an offset of 1 moves the dot to pixel 499.
    ASSERT_TRUE(dx != 0 || dy != 0);
    press(1, 500, 500);
    canvas().Timer3->tick();
    const int x = int(std::floor((7500 - dx) / 15.0)), y = int(std::floor((7500 - dy) / 15.0));
    EXPECT_EQ(shown(x, y), pixelOf(kPen));
    release(1, 500, 500);
}

TEST_F(Spray, DotsAreDrawWidthAcrossAndADotOnItsOwnColourRepaintsNothing)
{
    palette().HScroll1->setValue(9);
    press(1, 300, 300);
    canvas().Timer3->tick();
    EXPECT_EQ(shown(300, 300), pixelOf(kPen));
    EXPECT_EQ(shown(303, 300), pixelOf(kPen));
    EXPECT_EQ(shown(300, 297), pixelOf(kPen));
    // A dot 9 pixels wide reaches about 4 from its centre, so 3 away is painted and 6 away still
    // shows the desktop.
    EXPECT_EQ(shown(306, 300), desktopPixel(306, 300));
    release(1, 300, 300);

    // Spraying over a patch of the pen colour changes nothing there.
    palette().HScroll1->setValue(1);
    canvas().setFillStyle(0);
    canvas().setFillColor(kPen);
    // The patch covers pixels 470 to 510, and dots sprayed from 500 fall between 476 and 500, so
    // each lands wholly on it.
    canvas().Line(tw(470), tw(470), tw(510), tw(510), kPen, Form1::LineMode::FilledBox);
    press(1, 500, 500);
    for (int i = 0; i < 50; ++i) {
        canvas().clearPendingRepaint();
        canvas().Timer3->tick();
        EXPECT_TRUE(canvas().pendingRepaint().isEmpty());
    }
    release(1, 500, 500);
}

TEST_F(Spray, TimerRunsOnItsOwnWhileHeld)
{
    press(1, 300, 300);
    EXPECT_TRUE(processEventsUntil([&] { return canvas().Timer3->tickCount() >= 20; }));
    EXPECT_GT(changedPixels().size(), 2u);
    release(1, 300, 300);
    // Counted after the release, so a dot drawn later by a timer still running would raise the
    // number.
    const std::size_t n = changedPixels().size();
    processEventsFor(20);
    EXPECT_EQ(changedPixels().size(), n);
}
