// SPDX-License-Identifier: GPL-3.0-or-later
// Presses, moves and releases on the canvas, tool by tool.

#include "support/fresh_program.h"

#include "platform/pixels/colour.h"
#include "platform/runtime/geometry.h"

#include <QExposeEvent>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>
#include <functional>
#include <set>

using namespace testsupport;

namespace {

// A platform::Colour keeps red in its lowest byte and blue in its third, the reverse of a QRgb, so
// the checks compare through pixelOf and not with the raw value.
constexpr platform::Colour kPen = 0x000000FFu;    // red
constexpr platform::Colour kDialog = 0x00FF0000u; // blue
// randomColours replays the sequence that starts from this seed, so a test that uses it has to
// seed with the same value just before the drag.
constexpr std::uint64_t kSeed = 777;

// The short drag every tool gets: down-right in four moves.
const std::vector<QPointF> kPath = {{100, 100}, {130, 115}, {160, 130}, {190, 145}, {220, 160}};

// Projects p onto the line through a and b and measures to that foot point. For a (100,100), b
// (220,160) and p (160,131), t is 9060 / 18000 = 0.503, d is (-0.4, 0.8) and the distance is about
// 0.89. The two ends must differ, since the squared length of ab is the divisor.
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a, ap = p - a;
    // The clamp keeps the foot point on the segment. Without it a pixel past either end, but in
    // line with it, would have distance 0 and a stroke that overshoots would pass.
    const double t = std::clamp(QPointF::dotProduct(ap, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
    const QPointF d = ap - t * ab;
    return std::hypot(d.x(), d.y());
}

std::set<QRgb> coloursOf(const std::vector<QPoint> &pixels)
{
    std::set<QRgb> out;
    for (const QPoint &p : pixels)
        out.insert(shownAt(p));
    return out;
}

// Columns of the path's x range holding a changed pixel, and the longest
// run of consecutive such columns.
struct Coverage { double fraction; int longestRun; };
// Both ends count, so 100 to 220 is 121 columns, and x1 must not be less than x0. Pixels outside
// the range are skipped, and several pixels in one column count once, so the thickness or slope of
// a stroke does not change the result. A full line gives 121 / 121, which is exactly 1.0 and can
// be compared with EXPECT_EQ.
Coverage columnCoverage(const std::vector<QPoint> &pixels, int x0, int x1)
{
    std::vector<bool> hit(std::size_t(x1 - x0 + 1));
    for (const QPoint &p : pixels)
        if (p.x() >= x0 && p.x() <= x1)
            hit[std::size_t(p.x() - x0)] = true;
    int covered = 0, run = 0, longest = 0;
    for (bool h : hit) {
        covered += h;
        // A gap sets the run back to 0, so the longest run is the length of a single dash or dot
        // and not a sum over several.
        run = h ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return {double(covered) / double(hit.size()), longest};
}

// True for an empty list as well, so a caller must check separately that something was drawn. The
// limit of 1.5 pixels leaves room for the rounding of a sloped line to whole pixels.
bool allNearPath(const std::vector<QPoint> &pixels, QPointF a, QPointF b)
{
    for (const QPoint &p : pixels)
        if (distanceToSegment(p, a, b) > 1.5)
            return false;
    return true;
}

// RandomColour's next values for the test's seed.
std::vector<QRgb> randomColours(int n, int skipDraws = 0)
{
    // Starts from the seed, whatever was drawn before, so the result depends on the two arguments
    // alone.
    platform::Random::seed(kSeed);
    for (int i = 0; i < skipDraws; ++i)
        platform::Random::next();
    std::vector<QRgb> out;
    for (int i = 0; i < n; ++i)
        out.push_back(pixelOf(Form1::RandomColour()));
    // Puts the generator back at the start of the sequence, so that looking ahead does not use
    // values up. This also rewinds it for the program: a duringDrag check must not call this
    // function, or the release would draw from a rewound sequence.
    platform::Random::seed(kSeed);
    return out;
}

// The pixel position becomes twips at 15 per pixel and is then divided by 20. For (130,115) that
// is 97.5 and 86.25, so the colour is (98, 86, 98). nearbyint rounds halves to even under the
// default rounding mode; std::round would differ at a half such as 142.5, which has to give 142.
QRgb gradientAt(QPointF px)
{
    // Red and blue from x / 20 twips, green from y / 20, halves to even.
    const int r = std::clamp(int(std::nearbyint(px.x() * 15 / 20)), 0, 255);
    const int g = std::clamp(int(std::nearbyint(px.y() * 15 / 20)), 0, 255);
    return qRgb(r, g, r);
}

using Check = std::function<void(const std::vector<QPoint> &changed)>;

void expectNothing(const std::vector<QPoint> &changed)
{
    EXPECT_TRUE(changed.empty()) << changed.size() << " pixels changed";
}

// Requires a solid stroke: one colour, close to the path, and a changed pixel in each of the 121
// columns. The emptiness check comes first because the path check accepts an empty list.
void expectPlainLine(const std::vector<QPoint> &changed)
{
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(coloursOf(changed), std::set<QRgb>{pixelOf(kPen)});
    EXPECT_TRUE(allNearPath(changed, kPath.front(), kPath.back()));
    EXPECT_EQ(columnCoverage(changed, 100, 220).fraction, 1.0);
}

// One row of the table: which option button to select, which mouse button to drag with, and what
// the canvas must show. The tool is a pointer to a member of Form2, so the table can be built
// before any Form2 exists.
struct ToolCase
{
    const char *name;
    platform::OptionButton *Form2::*tool;
    // A bit mask: 1 is left, 2 is right and 4 is middle.
    int button;
    // May be null, and then the test skips this check. afterDrag is called without such a test, so
    // it must be set in each row.
    Check duringDrag; // after the moves, before the release
    Check afterDrag;
};

void PrintTo(const ToolCase &c, std::ostream *os)
{
    *os << c.name;
}

// expectNothing during the drag together with a real check afterwards marks a tool that draws on
// release. A null in the first place makes no claim about the state in mid-drag.
const ToolCase kTools[] = {
    {"Plain", &Form2::Option1, 1, expectPlainLine, expectPlainLine},
    {"Dash", &Form2::Option2, 1, nullptr,
     [](const auto &changed) {
         EXPECT_EQ(coloursOf(changed), std::set<QRgb>{pixelOf(kPen)});
         EXPECT_TRUE(allNearPath(changed, kPath.front(), kPath.back()));
         const Coverage c = columnCoverage(changed, 100, 220);
         // Of 121 columns, 49 to 114 must be hit: enough to be a stroke, too few to be a solid
         // one.
         EXPECT_GT(c.fraction, 0.4);
         EXPECT_LT(c.fraction, 0.95);
         EXPECT_GE(c.longestRun, 8); // dashes, not dots
     }},
    {"Dot", &Form2::Option3, 1, nullptr,
     [](const auto &changed) {
         EXPECT_EQ(coloursOf(changed), std::set<QRgb>{pixelOf(kPen)});
         const Coverage c = columnCoverage(changed, 100, 220);
         EXPECT_GT(c.fraction, 0.3);
         EXPECT_LT(c.fraction, 0.75);
         // The dash case demands a run of at least 8 and this one allows at most 5, so neither
         // style can pass as the other.
         EXPECT_LE(c.longestRun, 5);
     }},
    {"StraightLine", &Form2::Option6, 1, expectNothing, expectPlainLine},
    {"RectangleLeft", &Form2::Option9, 1, expectNothing,
     [](const auto &changed) {
         // The left button takes its outline from the common dialog's colour and not from the pen,
         // which is why the test gives the two different values.
         EXPECT_EQ(coloursOf(changed), std::set<QRgb>{pixelOf(kDialog)});
         for (const QPoint &p : changed) {
             const bool onEdge = p.x() == 100 || p.x() == 220 || p.y() == 100 || p.y() == 160;
             EXPECT_TRUE(onEdge) << p.x() << "," << p.y();
         }
         for (QPoint corner : {QPoint(100, 100), QPoint(220, 100), QPoint(100, 160), QPoint(220, 160)})
             EXPECT_EQ(shownAt(corner), pixelOf(kDialog));
     }},
    {"RectangleRight", &Form2::Option9, 2, expectNothing,
     [](const auto &changed) {
         // The outline takes the first random colour after the seed, so nothing between seeding
         // and the release may draw a random number.
         EXPECT_EQ(coloursOf(changed), std::set<QRgb>{randomColours(1)[0]});
         // The outline runs over 121 columns and 61 rows, ends included. Two sides of each make
         // 364, less the 4 corners counted twice: 360 pixels, so the inside stays unfilled.
         EXPECT_EQ(changed.size(), std::size_t(2 * 121 + 2 * 61 - 4));
     }},
    {"RectangleMiddle", &Form2::Option9, 4, expectNothing, expectNothing},
    {"Gradient", &Form2::Option11, 1, nullptr,
     [](const auto &changed) {
         std::set<QRgb> want;
         // Starts at 1 because the press draws nothing. Each move's segment has one colour, taken
         // from the point where it ends: (98,86,98), (120,98,120), (142,109,142) and
         // (165,120,165).
         for (std::size_t i = 1; i < kPath.size(); ++i)
             want.insert(gradientAt(kPath[i]));
         EXPECT_EQ(coloursOf(changed), want);
         EXPECT_TRUE(allNearPath(changed, kPath.front(), kPath.back()));
     }},
    {"Multicolour", &Form2::Option8, 1, nullptr,
     [](const auto &changed) {
         // One colour for each of the four moves, compared as a set, so the order along the line
         // is not checked.
         const auto colours = randomColours(4);
         EXPECT_EQ(coloursOf(changed), std::set<QRgb>(colours.begin(), colours.end()));
         EXPECT_EQ(columnCoverage(changed, 100, 220).fraction, 1.0);
     }},
    {"Eraser", &Form2::Option4, 1, expectNothing, expectNothing},
    {"Spray", &Form2::Option5, 1, expectNothing, expectNothing},
    {"Bubbles1", &Form2::Option7, 1, expectNothing, expectNothing},
    {"Bubbles2", &Form2::Option10, 1, nullptr,
     [](const auto &changed) {
         // The press circle in the pen colour, then one circle per move,
         // each in a colour drawn after that move's fresh bubble.
         const auto colours = coloursOf(changed);
         std::set<QRgb> allowed{pixelOf(kPen)};
         // Skips 6, 12, 18 and 24 draws for moves 0 to 3. A change in how many random numbers a
         // press or a move uses shifts these offsets.
         for (int move = 0; move < 4; ++move)
             allowed.insert(randomColours(1, 3 + move * 6 + 3)[0]);
         EXPECT_TRUE(colours.count(pixelOf(kPen)));
         // A loose bound: the pen colour and at least two of the four move colours must show, not
         // all five.
         EXPECT_GE(colours.size(), 3u);
         for (QRgb c : colours)
             EXPECT_TRUE(allowed.count(c)) << std::hex << c;
     }},
    {"Eyedropper", &Form2::Option12, 1, expectNothing, expectNothing},
    {"Text", &Form2::Option14, 1, expectNothing, expectNothing},
};

} // namespace

class PointerTool : public FreshProgram, public ::testing::WithParamInterface<ToolCase>
{
};

namespace {
// Shared by the test body, which sets it before the press, and changedSinceBaseline, which
// compares with it. It must be taken afresh in each test.
QImage baseline;
std::vector<QPoint> changedSinceBaseline()
{
    std::vector<QPoint> out;
    const QImage img = canvas().screenImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != baseline.pixel(x, y))
                out.emplace_back(x, y);
    return out;
}
} // namespace

// The order of the setup matters. The tool is selected before the baseline is taken, so what
// selecting it draws does not count as a change, and the generator is seeded last, so the drag's
// first draw is the first value that randomColours returns.
TEST_P(PointerTool, ShortDragLeavesWhatTheToolDraws)
{
    const ToolCase &c = GetParam();
    (palette().*(c.tool))->setValue(true);
    baseline = canvas().screenImage(); // "泡1" has drawn its corner circle
    canvas().setForeColor(kPen);
    palette().CommonDialog1->Color = kDialog;
    platform::Random::seed(kSeed);

    press(c.button, kPath.front().x(), kPath.front().y());
    // The press has used point 0, so the moves begin at point 1. The release repeats the last
    // point and adds no distance of its own.
    for (std::size_t i = 1; i < kPath.size(); ++i)
        move(c.button, kPath[i].x(), kPath[i].y());
    if (c.duringDrag) {
        SCOPED_TRACE("during the drag");
        c.duringDrag(changedSinceBaseline());
    }
    release(c.button, kPath.back().x(), kPath.back().y());
    SCOPED_TRACE("after the release");
    c.afterDrag(changedSinceBaseline());
    // Whatever the tool drew stays off the frozen desktop.
    EXPECT_EQ(frozen(100, 100), desktopPixel(100, 100));
    EXPECT_FALSE(canvas().PenDown);
    // Checks that the press was balanced by the release, so no button counts as held for the next
    // stroke.
    EXPECT_EQ(canvas().PressCount, 0);
}

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Tools, PointerTool, ::testing::ValuesIn(kTools),
                         [](const auto &info) { return std::string(info.param.name); });

// Kept apart from PointerTool because a TEST_F has no parameter and GetParam would have nothing to
// return.
class PointerTools : public FreshProgram
{
};

TEST_F(PointerTools, ClickWithoutMovingDrawsNothingWithFreehandTools)
{
    for (auto tool : {&Form2::Option1, &Form2::Option2, &Form2::Option3, &Form2::Option8,
                      &Form2::Option11}) {
        (palette().*tool)->setValue(true);
        press(1, 300, 300);
        release(1, 300, 300);
    }
    EXPECT_TRUE(changedPixels().empty());
    // The dash tool's press left the dotted style behind.
    palette().Option2->setValue(true);
    // The last press of the loop was not the dash tool's, so one more press sets the style that
    // the final check reads.
    press(1, 300, 300);
    release(1, 300, 300);
    EXPECT_EQ(canvas().DrawStyle(), 2);
}

// Builds the Qt events by hand, to cover the way from a widget event to the handler. At 15 twips
// per pixel the press at (50,60) must arrive as StartX 750 and StartY 900.
TEST_F(PointerTools, RealMouseEventsReachTheHandlers)
{
    canvas().setForeColor(kPen);
    auto send = [](QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, pos, canvas().mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(&canvas(), &e);
    };
    send(QEvent::MouseButtonPress, {50, 60}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(canvas().PenDown);
    EXPECT_EQ(canvas().StartX, 750);
    EXPECT_EQ(canvas().StartY, 900);
    EXPECT_FALSE(canvas().AutoRedraw());
    // A Qt move event names no button of its own; what is held comes from the last argument. The
    // pixel checked below, (70,60), lies halfway along this move.
    send(QEvent::MouseMove, {90, 60}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {90, 60}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(shown(70, 60), pixelOf(kPen));
    EXPECT_FALSE(canvas().PenDown);
}

// The eraser is the canvas's Picture1, with its top left corner at the pointer, so a path along y
// 190 passes over the stroke at y 200. The second stroke, at y 400, shows that the wipe stays
// local.
TEST_F(PointerTools, EraserWipesStrokesBackToTheFrozenPicture)
{
    canvas().setForeColor(kPen);
    drag(1, {{100, 200}, {300, 200}});
    drag(1, {{100, 400}, {300, 400}});
    ASSERT_EQ(shown(200, 200), pixelOf(kPen));

    palette().Option4->setValue(true);
    press(1, 95, 190);
    EXPECT_TRUE(canvas().Picture1->isVisible());
    // Made before the loop because this jump from the parked place may repaint far more than one
    // step's strip, and would break the limit of 5.
    move(1, 95, 190); // from where the eraser was parked
    // Runs on to 310, past the end of the stroke at 300, because the eraser covers what lies to
    // the right of the pointer and uncovers it only when it moves on.
    for (int x = 100; x <= 310; x += 5) {
        canvas().clearPendingRepaint();
        move(1, x, 190);
        // One step repaints at most the strip the eraser left.
        EXPECT_LE(canvas().pendingRepaint().boundingRect().width(), 5);
        EXPECT_EQ(canvas().Picture1->pos(), QPoint(x, 190));
    }
    release(1, 310, 190);
    EXPECT_FALSE(canvas().Picture1->isVisible());
    EXPECT_EQ(canvas().DrawStyle(), 5);

    // Under the eraser's path the frozen desktop is back; elsewhere the
    // other stroke stays.
    for (int x = 100; x <= 300; ++x)
        EXPECT_EQ(shown(x, 200), desktopPixel(x, 200)) << x;
    EXPECT_EQ(shown(200, 400), pixelOf(kPen));

    // Line style 5 now: straight lines and multicolour lines draw nothing.
    for (auto tool : {&Form2::Option6, &Form2::Option8, &Form2::Option11}) {
        (palette().*tool)->setValue(true);
        drag(1, {{100, 600}, {200, 650}});
    }
    EXPECT_EQ(shown(150, 625), desktopPixel(150, 625));
    // Counts first, because the other stroke is still on the canvas. The plain tool has to add
    // pixels, which shows that its press replaces style 5.
    std::size_t before = changedPixels().size();
    palette().Option1->setValue(true);
    drag(1, {{100, 600}, {200, 650}});
    EXPECT_GT(changedPixels().size(), before);
}

TEST_F(PointerTools, EyedropperPicksOnPressLivePicksAndReturnsToThePlainPen)
{
    palette().Option12->setValue(true);
    // Any style but 0 would do: it lets the check after the release show that the style was really
    // set back.
    canvas().setDrawStyle(1);
    press(1, 450, 350); // inside the known block
    EXPECT_EQ(pixelOf(canvas().ForeColor()), kBlockColour);
    EXPECT_EQ(canvas().PickCount, 1);
    EXPECT_EQ(palette().Picture1->BackColor(), canvas().ForeColor());

    move(1, 20, 30);
    EXPECT_EQ(pixelOf(canvas().ForeColor()), desktopPixel(20, 30));
    EXPECT_EQ(palette().Picture1->BackColor(), canvas().ForeColor());
    // Off the canvas there is no colour: the pen keeps the last one.
    move(1, -40, 30);
    EXPECT_EQ(pixelOf(canvas().ForeColor()), desktopPixel(20, 30));
    move(1, 450, 350);
    EXPECT_EQ(pixelOf(canvas().ForeColor()), kBlockColour);
    EXPECT_TRUE(changedPixels().empty());

    release(1, 450, 350);
    EXPECT_TRUE(palette().Option1->Value());
    EXPECT_EQ(canvas().DrawStyle(), 0);
    EXPECT_EQ(canvas().PickCount, 0);

    // The next stroke is in the picked colour; hovering picks nothing.
    move(0, 20, 30);
    EXPECT_EQ(pixelOf(canvas().ForeColor()), kBlockColour);
    drag(1, {{100, 100}, {200, 100}});
    EXPECT_EQ(shown(150, 100), kBlockColour);
}

// A move picks while PickCount is 1. The second press raises it to 2, so the move back over the
// block changes nothing, and one release is enough to end the tool although the left button is
// still down.
TEST_F(PointerTools, EyedropperWithBothButtonsStopsTheLivePick)
{
    palette().Option12->setValue(true);
    press(1, 450, 350);
    press(2, 20, 30); // the right press picks too and raises PickCount to 2
    EXPECT_EQ(canvas().PickCount, 2);
    EXPECT_EQ(canvas().PressCount, 2);
    EXPECT_EQ(pixelOf(canvas().ForeColor()), desktopPixel(20, 30));
    // 3 is left and right together, 1 | 2.
    move(3, 450, 350);
    EXPECT_EQ(pixelOf(canvas().ForeColor()), desktopPixel(20, 30));
    release(2, 450, 350);
    EXPECT_TRUE(palette().Option1->Value());
    EXPECT_EQ(canvas().PickCount, 0);
}

TEST_F(PointerTools, GradientFollowsThePointerAndClampsOffTheCanvas)
{
    palette().Option11->setValue(true);
    // Twips chosen so the channels land on halves: 97.5 -> 98, 142.5 -> 142.
    press(1, 100, 100);
    canvas().Form_MouseMove(1, 0, 1950, 2850);
    EXPECT_EQ(pixelOf(canvas().ForeColor()), 0xFF000000u); // the pen is untouched
    const std::set<QRgb> first = coloursOf(changedPixels());
    EXPECT_EQ(first, std::set<QRgb>{qRgb(98, 142, 98)});
    // Takes the strokes off the canvas, so the next comparison sees one case's colour alone.
    palette().Command3->click();

    // Left of the canvas: red and blue clamp to 0; far right: to 255.
    struct Case { QPointF from, to; QRgb colour; };
    // Each drag starts on the canvas so that part of its segment shows. For (-20,50), x gives -15,
    // clamped to 0, and y gives 37.5, rounded to 38. For (790,790) both give 592.5, clamped to
    // 255.
    const Case cases[] = {{{10, 40}, {-20, 50}, qRgb(0, 38, 0)},
                          {{40, 10}, {50, -20}, qRgb(38, 0, 38)},
                          {{700, 700}, {790, 790}, qRgb(255, 255, 255)}};
    for (const Case &c : cases) {
        press(1, c.from.x(), c.from.y());
        move(1, c.to.x(), c.to.y());
        release(1, c.to.x(), c.to.y());
        EXPECT_EQ(coloursOf(changedPixels()), std::set<QRgb>{c.colour});
        palette().Command3->click();
    }
}

TEST_F(PointerTools, PressPositionsRoundHalvesToEven)
{
    palette().Option5->setValue(true);
    struct Case { float x, y; std::int32_t rx, ry; };
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, 14.5 to 14, -0.5 to 0. They are exact
    // in a float, so these really are ties.
    const Case cases[] = {{2.5f, 3.5f, 2, 4}, {14.5f, 15.5f, 14, 16}, {-0.5f, 100.4f, 0, 100}};
    for (const Case &c : cases) {
        canvas().Form_MouseDown(1, 0, c.x, c.y);
        EXPECT_EQ(canvas().StartX, c.rx);
        EXPECT_EQ(canvas().StartY, c.ry);
        EXPECT_EQ(canvas().SprayX, c.rx);
        EXPECT_EQ(canvas().SprayY, c.ry);
        // Swaps x and y, so the spray position has to change and a value left over from the press
        // cannot pass.
        canvas().Form_MouseMove(1, 0, c.y, c.x);
        EXPECT_EQ(canvas().SprayX, c.ry);
        EXPECT_EQ(canvas().SprayY, c.rx);
        canvas().Form_MouseUp(1, 0, c.x, c.y);
    }
    // A straight line starts at the rounded press point: 14.5 twips -> 14,
    // pixel 0 (rounding up would start it at pixel 1).
    palette().Option6->setValue(true);
    canvas().setForeColor(kPen);
    canvas().Form_MouseDown(1, 0, 14.5f, 14.5f);
    canvas().Form_MouseUp(1, 0, 300, 300);
    EXPECT_EQ(shown(0, 0), pixelOf(kPen));
}

TEST_F(PointerTools, LabelJumpsToThePressPoint)
{
    palette().Option14->setValue(true);
    press(1, 123, 234);
    EXPECT_EQ(canvas().Label1->pos(), QPoint(123, 234));
}

TEST_F(PointerTools, DottedStyleCarriesIntoTheMulticolourLine)
{
    palette().Option3->setValue(true);
    drag(1, {{100, 50}, {110, 50}});
    palette().Option8->setValue(true);
    // Removes the dotted stroke but must leave the style alone, since the next line is expected to
    // have gaps. From a fresh start the same tool draws in all 121 columns.
    palette().Command3->click();
    drag(1, {{100, 100}, {220, 100}});
    const Coverage c = columnCoverage(changedPixels(), 100, 220);
    EXPECT_LT(c.fraction, 0.75);
    EXPECT_LE(c.longestRun, 4);
}

TEST_F(PointerTools, PressBringsThePaletteBackAndTurnsPersistentModeOff)
{
    palette().hide();
    EXPECT_TRUE(canvas().AutoRedraw());
    press(1, 300, 300);
    EXPECT_TRUE(palette().isVisible());
    EXPECT_FALSE(canvas().AutoRedraw());
    // 300 pixels at 15 twips each.
    EXPECT_EQ(canvas().CurrentX(), 4500);
    release(1, 300, 300);
}

// Strokes are drawn with AutoRedraw off and are not kept for repainting. The exposed region covers
// x 200 to 299 and y 250 to 349, so the stroke at y 300 loses those 100 columns and keeps both
// ends.
TEST_F(PointerTools, StrokesVanishWhereTheWindowSystemRepaints)
{
    canvas().setForeColor(kPen);
    drag(1, {{100, 300}, {400, 300}});
    ASSERT_NE(canvas().windowHandle(), nullptr);
    // As when another window moved off the canvas there.
    QExposeEvent exposed(QRegion(200, 250, 100, 100));
    QCoreApplication::sendEvent(canvas().windowHandle(), &exposed);
    for (int x = 200; x < 300; ++x)
        EXPECT_EQ(shown(x, 300), desktopPixel(x, 300)) << x;
    EXPECT_EQ(shown(150, 300), pixelOf(kPen));
    EXPECT_EQ(shown(350, 300), pixelOf(kPen));
}
