// SPDX-License-Identifier: GPL-3.0-or-later
// Windows inside the host are activated one by one, as a window manager
// activates top-level windows: a press in one or on its frame's strip, or a
// request for its focus, makes it the active one; hidden or parked, it
// hands the activation back to the one active before it; and each hears
// WindowActivate and WindowDeactivate for itself alone, also when the host
// itself gains or loses the keyboard.

#include "platform/backend/event_watch.h"
#include "platform/host/host_activation.h"
#include "platform/host/host_frame.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::host::Frame;

namespace {

// A host with two covers (the canvas, the selection window) filling it and
// a framed window (the palette) above them; every activation any of them,
// or a control inside one, hears is written down.
struct Hosted
{
    // Before the windows: they still hear deactivations while they go.
    std::vector<std::string> heard;
    std::vector<QWidget *> moves; // what the change listener was told
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    QWidget *canvas = new QWidget(host.get());
    QWidget *selection = new QWidget(host.get());
    QWidget *palette = new QWidget;
    QWidget *button = new QWidget(palette); // a control of the palette
    Frame *frame = nullptr;

    Hosted()
    {
        host->resize(800, 600);
        canvas->setGeometry(host->rect());
        selection->setGeometry(host->rect());
        selection->hide();
        palette->setGeometry(300, 100, 200, 60);
        button->setGeometry(10, 10, 50, 20);
        frame = new Frame(palette, host.get());
        frame->show();
        palette->show();
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        for (auto [w, name] : {std::pair{canvas, "canvas"}, {selection, "selection"},
                               {palette, "palette"}, {button, "button"}})
            listen(w, name);
        for (QWidget *w : {canvas, selection, palette})
            platform::host::trackActivation(w);
        platform::host::manageActivation(host.get());
        platform::host::onActiveHostedChange(host.get(),
                                             [this](QWidget *w) { moves.push_back(w); });
        platform::host::activate(canvas);
        host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
        settle();
        heard.clear();
        moves.clear();
    }

    void listen(QWidget *w, const std::string &name)
    {
        platform::onEvents(w, {QEvent::WindowActivate, QEvent::WindowDeactivate}, host.get(),
                           [this, name](QEvent *e) {
                               heard.push_back(name + (e->type() == QEvent::WindowActivate
                                                           ? " on" : " off"));
                           });
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    void press(QPoint at)
    {
        QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, at);
        settle();
    }

    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

using Heard = std::vector<std::string>;

} // namespace

TEST(HostActivation, ThePressedWindowAloneIsActivatedAndTheOneBeforeDeactivated)
{
    Hosted h;
    h.press(QPoint(350, 125)); // the palette's control
    EXPECT_EQ(h.take(), (Heard{"canvas off", "palette on", "button on"}));
    EXPECT_EQ(h.moves, std::vector<QWidget *>{h.palette});
    h.press(QPoint(100, 400)); // the canvas
    EXPECT_EQ(h.take(), (Heard{"palette off", "button off", "canvas on"}));
    h.press(QPoint(120, 420)); // the canvas again: nothing changes
    EXPECT_EQ(h.take(), Heard{});
    h.press(QPoint(350, 85)); // the palette's strip
    EXPECT_EQ(h.take(), (Heard{"canvas off", "palette on", "button on"}));
    EXPECT_EQ(platform::host::activeHosted(), h.palette);
}

TEST(HostActivation, TheHostsOwnActivationReachesTheActiveWindowAlone)
{
    Hosted h;
    h.press(QPoint(350, 125));
    h.take();
    // Another window of the program takes the keyboard, then gives it back.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Hosted::settle();
    EXPECT_EQ(h.take(), (Heard{"palette off", "button off"}));
    h.host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.host.get()));
    Hosted::settle();
    EXPECT_EQ(h.take(), (Heard{"palette on", "button on"}));
}

TEST(HostActivation, AWindowGoneOrParkedHandsTheActivationBackOnceItsHandlerHasRun)
{
    struct Case
    {
        const char *name;
        void (*leave)(Hosted &);
    };
    const Case cases[] = {
        {"hidden", [](Hosted &h) { h.selection->hide(); }},
        {"minimised", [](Hosted &h) { h.selection->setWindowState(Qt::WindowMinimized); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Hosted h;
        h.press(QPoint(350, 125)); // the palette, then the selection window over the canvas
        h.selection->show();
        h.selection->raise();
        h.frame->raise();
        h.press(QPoint(100, 400));
        EXPECT_EQ(platform::host::activeHosted(), h.selection);
        h.take();
        c.leave(h);
        // Not while the handler that took it away still runs.
        EXPECT_EQ(h.heard, Heard{});
        Hosted::settle();
        // The palette was active last before it, not the canvas.
        EXPECT_EQ(h.take(), (Heard{"selection off", "palette on", "button on"}));
    }
}

TEST(HostActivation, AParkedOrHiddenWindowIsNotActivatedByARequest)
{
    Hosted h;
    h.palette->setWindowState(Qt::WindowMinimized);
    Hosted::settle();
    h.take();
    platform::host::activate(h.palette);
    Hosted::settle();
    EXPECT_EQ(h.take(), Heard{});
    platform::host::activate(h.selection); // hidden
    Hosted::settle();
    EXPECT_EQ(h.take(), Heard{});
    EXPECT_EQ(platform::host::activeHosted(), h.canvas);
}
