// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/forms.h"
#include "palette/form2.h"
#include "platform/backend/frame_pacing.h"
#include "platform/display/screen_capture.h"
#include "platform/pixels/colour.h"
#include "save/form3.h"
#include "selection/capture_screen.h"
#include "selection/form1a.h"
#include "selection/module1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Runs the event loop for a display frame and a little more: by then the
// window has shown everything drawn before.
void waitOneFrame(QWidget &window)
{
    const auto frame = platform::frameInterval(&window);
    QElapsedTimer clock;
    clock.start();
    // Events are handled after the last sleep too: a timer that fell due
    // while a loaded machine kept this thread asleep still runs.
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QCoreApplication::processEvents();
    } while (std::chrono::nanoseconds(clock.nsecsElapsed()) < frame + std::chrono::milliseconds(5));
}

constexpr int kW = 64;
constexpr int kH = 48;

// Every pixel of a capture is distinct, never black and never the
// window-background colour, so a misplaced pixel or a frame dot shows.
QImage capturePicture(int seed)
{
    QImage img(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            img.setPixel(x, y, qRgb(3 * x + seed, 4 * y + 7, 0x50 + seed));
    return img;
}

// A selection window made anew over capture 0, with no rectangle, shown.
Form1A &freshSelectionWindowShown()
{
    app::destroyAll();
    Module1::Reset();
    platform::setScreenGrabber([] { return capturePicture(0); });
    Form1A &f = app::form1A();
    f.show();
    QCoreApplication::processEvents();
    return f;
}

QRgb black() { return qRgb(0, 0, 0); }
QRgb hole() { return platform::toQColor(platform::kSystemWindowBackground).rgb() | 0xFF000000u; }

struct Event
{
    int phase; // 1 press, 2 move, 3 release
    int button;
    float x, y;
};

Event press(float x, float y, int b = 1) { return {1, b, x, y}; }
Event move(float x, float y, int b = 1) { return {2, b, x, y}; }
Event release(float x, float y, int b = 1) { return {3, b, x, y}; }

// What the working picture went through, in order: holes cut in the
// window-background colour and lifted pixels dropped back.
struct Edit
{
    QRect rect;              // the hole, or where pixels were dropped
    std::optional<QRect> from; // for drops: where in the capture they came from
};

struct Case
{
    const char *name;
    std::vector<Event> events;
    int active;
    QRectF sel;
    QPointF grab;
    std::optional<QRect> lifted; // picSelect's pixels, from the capture; else blank
    std::vector<Edit> edits;
    std::optional<QRect> band;   // a rubber band shown on picView
};

std::ostream &operator<<(std::ostream &os, const Case &c) { return os << c.name; }

QRgb at(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

bool onFrame(const QRect &r, int x, int y)
{
    return r.contains(x, y) && (x == r.left() || x == r.right() || y == r.top() || y == r.bottom());
}

QImage expectedWorkingPicture(const QImage &capture, const std::vector<Edit> &edits)
{
    QImage img = capture.copy();
    for (const Edit &e : edits)
        for (int y = e.rect.top(); y <= e.rect.bottom(); ++y)
            for (int x = e.rect.left(); x <= e.rect.right(); ++x) {
                if (!img.rect().contains(x, y))
                    continue;
                if (!e.from) {
                    img.setPixel(x, y, hole());
                    continue;
                }
                const QPoint s = e.from->topLeft() + QPoint(x, y) - e.rect.topLeft();
                if (capture.rect().contains(s))
                    img.setPixel(x, y, capture.pixel(s));
            }
    return img;
}

// picView must equal `under` everywhere but on the frame of `frame`, where
// each pixel is either a black dot or what lies under it; each side of the
// frame that lies on the picture and spans a whole dot period (6 pixels)
// shows at least one dot.
void expectFramed(const QImage &view, const QImage &under, const QRect &frame)
{
    ASSERT_EQ(view.size(), under.size());
    int dots[4] = {0, 0, 0, 0};
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
            const QRgb v = at(view, x, y);
            if (!onFrame(frame, x, y)) {
                ASSERT_EQ(v, at(under, x, y)) << "off the frame at " << x << "," << y;
                continue;
            }
            ASSERT_TRUE(v == black() || v == at(under, x, y)) << "frame at " << x << "," << y;
            if (v == black()) {
                dots[0] += y == frame.top();
                dots[1] += y == frame.bottom();
                dots[2] += x == frame.left();
                dots[3] += x == frame.right();
            }
        }
    const bool wide = frame.width() >= 6, tall = frame.height() >= 6;
    const bool shown[4] = {wide && frame.top() >= 0, wide && frame.bottom() < view.height(),
                           tall && frame.left() >= 0, tall && frame.right() < view.width()};
    for (int side = 0; side < 4; ++side)
        if (shown[side]) {
            EXPECT_GT(dots[side], 0) << "side " << side << " of the frame has no dot";
        }
}

class TrackSelection : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        app::destroyAll();
        Module1::Reset();
        platform::setScreenGrabber([] { return capturePicture(0); });
    }
    void TearDown() override
    {
        app::destroyAll();
        Module1::Reset();
        platform::setScreenGrabber({});
    }
    static void run(const std::vector<Event> &events)
    {
        for (const Event &e : events)
            Module1::TrackSelection(e.x, e.y, e.phase, std::int16_t(e.button));
    }
};

TEST_P(TrackSelection, StateAndPictures)
{
    const Case &c = GetParam();
    Form1A &f = app::form1A();
    const QImage capture = capturePicture(0);
    run(c.events);

    EXPECT_EQ(Module1::SelActive, c.active);
    EXPECT_EQ(Module1::SelX, c.sel.x());
    EXPECT_EQ(Module1::SelY, c.sel.y());
    EXPECT_EQ(Module1::SelW, c.sel.width());
    EXPECT_EQ(Module1::SelH, c.sel.height());
    EXPECT_EQ(Module1::GrabX, c.grab.x());
    EXPECT_EQ(Module1::GrabY, c.grab.y());

    // The lifted pixels.
    const QImage lifted = f.picSelect->Image();
    if (c.lifted) {
        ASSERT_EQ(lifted.size(), c.lifted->size());
        for (int y = 0; y < lifted.height(); ++y) {
            for (int x = 0; x < lifted.width(); ++x) {
                const QPoint s = c.lifted->topLeft() + QPoint(x, y);
                if (capture.rect().contains(s)) {
                    ASSERT_EQ(at(lifted, x, y), at(capture, s.x(), s.y())) << x << "," << y;
                }
            }
        }
    } else {
        ASSERT_EQ(lifted.size(), QSize(33, 33));
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 33; ++x)
                ASSERT_EQ(at(lifted, x, y), qRgb(255, 255, 255));
    }

    // The working picture: holes and drops, nothing else.
    const QImage working = expectedWorkingPicture(capture, c.edits);
    const QImage image = f.picImage->Image();
    ASSERT_EQ(image.size(), working.size());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(at(image, x, y), at(working, x, y)) << "working picture at " << x << "," << y;

    // What the user sees.
    const QImage view = f.picView->Image();
    if (c.active) {
        const QRect r = c.sel.toRect();
        QImage under = working.copy();
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                if (under.rect().contains(r.x() + x, r.y() + y))
                    under.setPixel(r.x() + x, r.y() + y, lifted.pixel(x, y));
        expectFramed(view, under, r);
    } else if (c.band) {
        expectFramed(view, working, *c.band);
    } else {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(at(view, x, y), at(working, x, y)) << "view at " << x << "," << y;
    }
}

const QRect kRight(10, 10, 20, 10); // lifted by the drag (10,10) -> (30,20)

std::vector<Event> liftRight()
{
    return {press(10, 10), move(20, 15), move(30, 20), release(30, 20)};
}

std::vector<Event> then(std::vector<Event> a, const std::vector<Event> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, TrackSelection,
    ::testing::Values(
        Case{"band_follows_the_pointer", {press(10, 10), move(40, 40), move(30, 20)},
             0, QRectF(10, 10, 0, 0), {}, {}, {}, QRect(QPoint(10, 10), QPoint(29, 19))},
        Case{"band_of_a_leftward_drag", {press(30, 20), move(10, 10)},
             0, QRectF(30, 20, 0, 0), {}, {}, {}, QRect(QPoint(9, 9), QPoint(30, 20))},
        Case{"rightward_drag_lifts", liftRight(),
             -1, kRight, {}, kRight, {{kRight, {}}}, {}},
        Case{"leftward_upward_drag_lifts_what_the_band_showed",
             {press(30, 20), move(10, 10), release(10, 10)},
             -1, QRectF(9, 9, 22, 12), {}, QRect(9, 9, 22, 12), {{QRect(9, 9, 22, 12), {}}}, {}},
        Case{"leftward_only", {press(30, 10), move(10, 20), release(10, 20)},
             -1, QRectF(9, 10, 22, 10), {}, QRect(9, 10, 22, 10), {{QRect(9, 10, 22, 10), {}}}, {}},
        Case{"drag_into_the_corner", {press(5, 5), move(0, 0), release(0, 0)},
             -1, QRectF(-1, -1, 7, 7), {}, QRect(-1, -1, 7, 7), {{QRect(-1, -1, 7, 7), {}}}, {}},
        Case{"click_lifts_nothing", {press(10, 10), release(10, 10)},
             0, QRectF(10, 10, 0, 0), {}, {}, {}, {}},
        Case{"zero_height_lifts_nothing", {press(10, 10), move(30, 10), release(30, 10)},
             0, QRectF(10, 10, 20, 0), {}, {}, {}, QRect(QPoint(9, 9), QPoint(29, 10))},
        Case{"press_on_left_edge_drops", then(liftRight(), {press(10, 15)}),
             0, QRectF(10, 15, 0, 0), {}, kRight, {{kRight, {}}, {kRight, kRight}}, {}},
        Case{"press_on_top_edge_drops", then(liftRight(), {press(15, 10)}),
             0, QRectF(15, 10, 0, 0), {}, kRight, {{kRight, {}}, {kRight, kRight}}, {}},
        Case{"press_just_past_right_drops", then(liftRight(), {press(30, 15)}),
             0, QRectF(30, 15, 0, 0), {}, kRight, {{kRight, {}}, {kRight, kRight}}, {}},
        Case{"press_just_past_bottom_drops", then(liftRight(), {press(15, 20)}),
             0, QRectF(15, 20, 0, 0), {}, kRight, {{kRight, {}}, {kRight, kRight}}, {}},
        Case{"press_on_right_line_grabs", then(liftRight(), {press(29, 15)}),
             -1, kRight, QPointF(19, 5), kRight, {{kRight, {}}}, {}},
        Case{"press_on_bottom_line_grabs", then(liftRight(), {press(15, 19)}),
             -1, kRight, QPointF(5, 9), kRight, {{kRight, {}}}, {}},
        Case{"grab_and_move", then(liftRight(), {press(15, 15), move(40, 35), move(45, 35), release(45, 35)}),
             -1, QRectF(40, 30, 20, 10), QPointF(5, 5), kRight, {{kRight, {}}}, {}},
        Case{"moved_rectangle_drops_where_it_floats",
             then(liftRight(), {press(15, 15), move(45, 35), release(45, 35), press(5, 5)}),
             0, QRectF(5, 5, 0, 0), QPointF(5, 5), kRight,
             {{kRight, {}}, {QRect(40, 30, 20, 10), kRight}}, {}},
        Case{"move_after_drop_is_a_band_not_a_drag",
             then(liftRight(), {press(5, 5), move(12, 9)}),
             0, QRectF(5, 5, 0, 0), {}, kRight, {{kRight, {}}, {kRight, kRight}},
             QRect(QPoint(5, 5), QPoint(11, 8))},
        Case{"drop_and_lift_again",
             then(liftRight(), {press(40, 30), move(50, 40), release(50, 40)}),
             -1, QRectF(40, 30, 10, 10), {}, QRect(40, 30, 10, 10),
             {{kRight, {}}, {kRight, kRight}, {QRect(40, 30, 10, 10), {}}}, {}},
        Case{"right_and_middle_buttons_ignored",
             {press(10, 10, 2), move(30, 20, 2), release(30, 20, 2), press(10, 10, 4),
              move(30, 20, 4), release(30, 20, 4)},
             0, QRectF(0, 0, 0, 0), {}, {}, {}, {}},
        Case{"move_with_left_and_right_held_ignored",
             {press(10, 10), move(30, 20, 3), release(30, 20, 2)},
             0, QRectF(10, 10, 0, 0), {}, {}, {}, {}},
        Case{"other_buttons_leave_a_lifted_rectangle",
             then(liftRight(), {press(5, 5, 2), move(6, 6, 2), release(6, 6, 2),
                                press(15, 15, 4), move(40, 40, 5), release(40, 40, 4)}),
             -1, kRight, {}, kRight, {{kRight, {}}}, {}},
        Case{"release_while_floating_changes_nothing", then(liftRight(), {release(50, 40)}),
             -1, kRight, {}, kRight, {{kRight, {}}}, {}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A new capture replaces the picture but keeps the rectangle: a press off
// its old place drops the old pixels into the new picture there.
TEST(TrackSelectionAcrossCaptures, KeepsTheLiftedRectangle)
{
    app::destroyAll();
    Module1::Reset();
    platform::setScreenGrabber([] { return capturePicture(0); });
    Form1A &f = app::form1A();
    for (const Event &e : liftRight())
        Module1::TrackSelection(e.x, e.y, e.phase, std::int16_t(e.button));

    const QImage second = capturePicture(9);
    platform::setScreenGrabber([second] { return second; });
    CaptureScreen({f.picImage, f.picView});
    EXPECT_EQ(Module1::SelActive, -1);
    EXPECT_EQ(f.picImage->Image().pixel(15, 15) | 0xFF000000u, second.pixel(15, 15));

    Module1::TrackSelection(5, 5, 1, 1);
    const QImage first = capturePicture(0);
    const QImage image = f.picImage->Image();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(image.pixel(x, y) | 0xFF000000u,
                      (kRight.contains(x, y) ? first : second).pixel(x, y))
                << x << "," << y;
    EXPECT_EQ(f.picView->Image(), image);
    app::destroyAll();
    Module1::Reset();
    platform::setScreenGrabber({});
}

// Reset forgets a lifted rectangle: the next press starts a rubber band
// instead of grabbing or dropping the old rectangle.
TEST(TrackSelectionReset, ForgetsTheLiftedRectangle)
{
    app::destroyAll();
    Module1::Reset();
    platform::setScreenGrabber([] { return capturePicture(0); });
    app::form1A();
    for (const Event &e : liftRight())
        Module1::TrackSelection(e.x, e.y, e.phase, std::int16_t(e.button));
    ASSERT_EQ(Module1::SelActive, -1);
    Module1::GrabX = 3;
    Module1::Reset();
    EXPECT_EQ(Module1::SelActive, 0);
    EXPECT_EQ(QRectF(Module1::SelX, Module1::SelY, Module1::SelW, Module1::SelH), QRectF());
    EXPECT_EQ(QPointF(Module1::GrabX, Module1::GrabY), QPointF());
    Module1::TrackSelection(kRight.center().x(), kRight.center().y(), Module1::PhasePress, 1);
    EXPECT_EQ(Module1::SelActive, 0);
    EXPECT_EQ(QPointF(Module1::SelX, Module1::SelY), QPointF(kRight.center()));
    app::destroyAll();
    Module1::Reset();
    platform::setScreenGrabber({});
}

// The window's own handlers: every release opens the save dialog, whatever
// button it was and whatever the rectangle did.
TEST(SelectionWindow, EveryReleaseOpensTheSaveDialog)
{
    for (int button : {1, 2, 4}) {
        app::destroyAll();
        Module1::Reset();
        platform::setScreenGrabber([] { return capturePicture(0); });
        Form1A &f = app::form1A();
        f.picView_MouseDown(button, 0, 10, 10);
        f.picView_MouseMove(button, 0, 10, 10);
        EXPECT_FALSE(app::form3Exists() && app::form3().isVisible());
        f.picView_MouseUp(button, 0, 10, 10);
        EXPECT_TRUE(app::form3Exists() && app::form3().isVisible()) << "button " << button;
    }
    app::destroyAll();
    Module1::Reset();
    platform::setScreenGrabber({});
}

// What reaches the screen after each step is exactly the picture: every
// repaint covers what the step changed, old bands and old places included.
TEST(SelectionWindow, TheScreenShowsThePictureAfterEveryStep)
{
    app::destroyAll();
    Module1::Reset();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen->geometry().size();
    QImage capture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            capture.setPixel(x, y, qRgb(x & 255, y & 255, 0x40 + (x >> 8) * 8 + (y >> 8)));
    platform::setScreenGrabber([capture] { return capture; });
    Form1A &f = app::form1A();
    f.show();
    QCoreApplication::processEvents();
    const std::vector<Event> steps = {press(100, 80),    move(300, 200),   move(250, 260),
                                      move(120, 90),     move(400, 300),   release(400, 300),
                                      press(200, 150),   move(230, 190),   move(180, 120),
                                      move(500, 420),    release(500, 420), press(20, 20),
                                      move(60, 70)};
    for (const Event &e : steps) {
        Module1::TrackSelection(e.x, e.y, e.phase, std::int16_t(e.button));
        // The window shows a step's changes by the end of the display frame.
        waitOneFrame(f);
        const QImage shown = screen->grabWindow(f.winId()).toImage().convertToFormat(
            QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), size);
        ASSERT_EQ(shown, f.picView->screenImage()) << "after " << e.phase << " at " << e.x
                                                   << "," << e.y;
    }
    app::destroyAll();
    Module1::Reset();
    platform::setScreenGrabber({});
}

// The save tool shows a capture taken at the moment of the click, and only
// while it is still the selected tool.
TEST(SaveTool, ShowsAFreshCaptureWhileSelected)
{
    app::destroyAll();
    Module1::Reset();
    platform::setScreenGrabber([] { return capturePicture(0); });
    Form2 &palette = app::form2();
    Form1A &selection = app::form1A();
    EXPECT_FALSE(selection.isVisible());

    const QImage now = capturePicture(5);
    platform::setScreenGrabber([now] { return now; });
    palette.Option13->setValue(true);
    EXPECT_TRUE(selection.isVisible());
    EXPECT_EQ(selection.picView->Image().convertToFormat(QImage::Format_RGB32), now);
    EXPECT_EQ(selection.picImage->Image().convertToFormat(QImage::Format_RGB32), now);

    // Clicked while another tool is selected: the capture is taken, the
    // window stays hidden.
    selection.hide();
    palette.Option1->setValue(true);
    const QImage later = capturePicture(7);
    platform::setScreenGrabber([later] { return later; });
    palette.Option13_Click();
    EXPECT_FALSE(selection.isVisible());
    EXPECT_EQ(selection.picView->Image().convertToFormat(QImage::Format_RGB32), later);
    app::destroyAll();
    platform::setScreenGrabber({});
}

} // namespace

// The selection window hands on only the last of the moves that come within
// a display frame: what it shows and keeps is the same as when each move
// is handled, for the rubber band, the lift, the lifted rectangle's moves
// and its drop.
TEST(SelectionWindow, MovesFasterThanTheDisplayEndAsIfEachWereHandled)
{
    struct Result
    {
        QImage view, image, select;
        int active;
        QRectF sel;
        int moves;
    };
    auto drag = [](bool coalescing) {
        Form1A &f = freshSelectionWindowShown();
        f.picView->setCoalescesMoves(coalescing);
        int moves = 0;
        auto countMoves = f.picView->onMouseMove;
        f.picView->onMouseMove = [&moves, countMoves](int b, int s, float x, float y) {
            ++moves;
            countMoves(b, s, x, y);
        };
        auto send = [&f](QEvent::Type type, QPointF at, Qt::MouseButton button,
                         Qt::MouseButtons held) {
            QMouseEvent e(type, at, f.picView->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(f.picView, &e);
            // What the event loop does between two events: the window
            // hears that it changed.
            QCoreApplication::sendPostedEvents();
        };
        // A band drawn out over 40 moves, lifted, dragged over 40 more,
        // then dropped by a press outside, and a new band begun.
        send(QEvent::MouseButtonPress, {8, 6}, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 40; ++i)
            send(QEvent::MouseMove, {8.0 + i, 6.0 + i * 0.75}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {48, 36}, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, {20, 16}, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 40; ++i)
            send(QEvent::MouseMove, {20.0 - i * 0.3, 16.0 + (i % 7)}, Qt::NoButton,
                 Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {8, 19}, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, {60, 2}, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 20; ++i)
            send(QEvent::MouseMove, {60.0 - i, 2.0 + i}, Qt::NoButton, Qt::LeftButton);
        // The last move goes on by the end of the frame, without a release.
        waitOneFrame(f);
        Result r{f.picView->screenImage(), f.picImage->Image(), f.picSelect->Image(),
                 Module1::SelActive, QRectF(Module1::SelX, Module1::SelY, Module1::SelW,
                                            Module1::SelH), moves};
        app::destroyAll();
        Module1::Reset();
        platform::setScreenGrabber({});
        return r;
    };
    const Result each = drag(false);
    const Result coalesced = drag(true);
    EXPECT_EQ(each.moves, 100);
    EXPECT_LT(coalesced.moves, each.moves);
    EXPECT_EQ(coalesced.view, each.view);
    EXPECT_EQ(coalesced.image, each.image);
    EXPECT_EQ(coalesced.select, each.select);
    EXPECT_EQ(coalesced.active, each.active);
    EXPECT_EQ(coalesced.sel, each.sel);
}

// The selection window with handlers that note each event and draw a dot
// where it came, as the real ones draw.
class SelectionWindowInput : public ::testing::Test
{
protected:
    using Log = std::vector<std::pair<char, float>>;

    void SetUp() override
    {
        Form1A &f = freshSelectionWindowShown();
        waitOneFrame(f);
        auto note = [this](char what, float x) {
            log.push_back({what, x});
            app::form1A().picView->PSet(x, 5);
        };
        f.picView->onMouseDown = [note](int, int, float x, float) { note('d', x); };
        f.picView->onMouseMove = [note](int, int, float x, float) { note('m', x); };
        f.picView->onMouseUp = [note](int, int, float x, float) { note('u', x); };
    }
    void TearDown() override
    {
        app::destroyAll();
        Module1::Reset();
        platform::setScreenGrabber({});
    }
    // An event at (x, 10), left alone to the handlers.
    static void arrive(QEvent::Type type, double x, Qt::MouseButton button,
                       Qt::MouseButtons held)
    {
        auto &view = *app::form1A().picView;
        const QPointF at(x, 10);
        QMouseEvent e(type, at, view.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    // What the event loop does before the next event: what was posted (a
    // move handed on), then what that posted (the window's repaint).
    static void loopRuns()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
    static void send(QEvent::Type type, double x, Qt::MouseButton button, Qt::MouseButtons held)
    {
        arrive(type, x, button, held);
        loopRuns();
    }

    Log log;
};

// Coalescing keeps the order of events: a move goes on at once while the
// window holds back no frame; while it does, the latest move goes on before
// the next press or release, or at the frame's end.
TEST_F(SelectionWindowInput, CoalescedMovesKeepTheirOrder)
{
    Form1A &f = app::form1A();
    waitOneFrame(f); // a pause: nothing was shown for a whole frame
    // The first change after a pause goes out at once; the moves after it,
    // within a frame of it, wait for that frame's end: what they draw would
    // not be seen before it anyway.
    QElapsedTimer sinceFirst;
    send(QEvent::MouseMove, 1, Qt::NoButton, Qt::NoButton);
    sinceFirst.start();
    EXPECT_EQ(log, (Log{{'m', 1}}));
    send(QEvent::MouseMove, 2, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseMove, 3, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseMove, 4, Qt::NoButton, Qt::NoButton);
    // Unless the machine stalled this thread for a whole frame just now.
    const bool withinFrame =
        std::chrono::nanoseconds(sinceFirst.nsecsElapsed()) < platform::frameInterval(&f);
    if (withinFrame) {
        EXPECT_EQ(log, (Log{{'m', 1}})) << "moves within a frame of the last one shown wait";
    }
    send(QEvent::MouseButtonPress, 5, Qt::LeftButton, Qt::LeftButton);
    if (withinFrame) {
        EXPECT_EQ(log, (Log{{'m', 1}, {'m', 4}, {'d', 5}}));
    }
    EXPECT_EQ(log.back(), std::make_pair('d', 5.0f));
    EXPECT_EQ(log[log.size() - 2], std::make_pair('m', 4.0f)) << "the latest move goes first";
    const std::size_t beforeHeld = log.size();
    send(QEvent::MouseMove, 6, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, 7, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 8, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(log.size(), beforeHeld + 2);
    EXPECT_EQ(log[beforeHeld], std::make_pair('m', 7.0f));
    EXPECT_EQ(log[beforeHeld + 1], std::make_pair('u', 8.0f));
    send(QEvent::MouseMove, 9, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(log.size(), beforeHeld + 2) << "a move within a held frame waits";
    waitOneFrame(f);
    EXPECT_EQ(log.back(), std::make_pair('m', 9.0f)) << "the frame's end hands it on";
    EXPECT_EQ(f.picView->screenImage().pixel(9, 5) | 0xFF000000u, qRgb(0, 0, 0))
        << "what it drew is shown with that frame";
}

// A move still waiting when the window hides is dropped: a hidden window
// gets no input.
TEST_F(SelectionWindowInput, AMoveWaitingWhenTheWindowHidesIsDropped)
{
    Form1A &f = app::form1A();
    waitOneFrame(f); // a pause
    send(QEvent::MouseMove, 1, Qt::NoButton, Qt::NoButton);
    arrive(QEvent::MouseMove, 2, Qt::NoButton, Qt::NoButton); // waits
    f.hide();
    waitOneFrame(f);
    EXPECT_EQ(log, (Log{{'m', 1}}));
}

// Moves that come together, before the event loop runs again (what the
// pointer did meanwhile, read in one go), go on as one, the latest, once
// they are all in: after a pause at once, then with the frames held. A press
// among them first hands on the move before it.
TEST_F(SelectionWindowInput, MovesThatComeTogetherGoOnAsTheLatest)
{
    Form1A &f = app::form1A();
    auto burst = [](std::initializer_list<std::pair<QEvent::Type, double>> events) {
        for (const auto &[type, x] : events) {
            const bool move = type == QEvent::MouseMove;
            arrive(type, x, move ? Qt::NoButton : Qt::LeftButton,
                   move || type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton);
        }
    };
    const QEvent::Type M = QEvent::MouseMove, P = QEvent::MouseButtonPress,
                       R = QEvent::MouseButtonRelease;

    waitOneFrame(f); // a pause
    burst({{M, 1}, {M, 2}, {M, 3}});
    EXPECT_EQ(log, Log{}) << "the burst is not over yet";
    loopRuns();
    EXPECT_EQ(log, (Log{{'m', 3}})) << "after a pause the latest goes on at once";
    EXPECT_EQ(f.picView->screenImage().pixel(3, 5) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_EQ(f.picView->screenImage().pixel(1, 5), capturePicture(0).pixel(1, 5))
        << "the moves before it were never handled";

    waitOneFrame(f);
    burst({{M, 4}, {M, 5}, {P, 6}, {M, 7}, {R, 8}, {M, 9}, {M, 10}});
    EXPECT_EQ(log, (Log{{'m', 3}, {'m', 5}, {'d', 6}, {'m', 7}, {'u', 8}}));
    waitOneFrame(f);
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(log.back(), std::make_pair('m', 10.0f)) << "the burst's latest move, once";
}
