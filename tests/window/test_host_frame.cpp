// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of a window inside the host does what a window manager's frame
// does and nothing more: its strip moves the window unless the window asked
// to stay put, a window with a border alone gets no strip, and a
// double-click on the strip is the frame's own (it recalls a parked window)
// while the window's own double-clicks stay the window's.

#include "platform/backend/event_watch.h"
#include "platform/host/host_frame.h"
#include "platform/backend/window_arrangement.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using platform::WindowFrame;
using platform::host::Frame;

namespace {

constexpr int kStrip = Frame::kStrip;
const QRect kClient(228, 254, 341, 63); // where the window's client area was put

// A host with one window framed in it; the double-clicks that reach the
// window itself are counted.
struct Hosted
{
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    QWidget *window = new QWidget(nullptr, Qt::Window);
    Frame *frame = nullptr;
    int windowDoubleClicks = 0;

    explicit Hosted(std::optional<WindowFrame> kind = std::nullopt)
    {
        host->resize(1280, 1024);
        window->setWindowTitle(QStringLiteral(" 保存"));
        window->setGeometry(kClient);
        frame = new Frame(window, host.get());
        if (kind)
            frame->setKind(*kind);
        host->show();
        window->show();
        platform::onEvents(window, {QEvent::MouseButtonDblClick}, window,
                           [this](QEvent *) { ++windowDoubleClicks; });
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // The window's client area on the host.
    QRect client() const { return QRect(window->mapTo(host.get(), QPoint(0, 0)), window->size()); }

    QPoint onStrip() const { return QPoint(frame->width() / 2, kStrip / 2); }

    // The pointer goes along the host; the frame hears it where the frame
    // is at that moment.
    void dragStrip(QPoint by)
    {
        const QPoint from = frame->mapTo(host.get(), onStrip());
        auto local = [this](QPoint onHost) { return frame->mapFrom(host.get(), onHost); };
        QTest::mousePress(frame, Qt::LeftButton, {}, local(from));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(frame, local(from + by * i / 4));
        QTest::mouseRelease(frame, Qt::LeftButton, {}, local(from + by));
        settle();
    }

    static void doubleClick(QWidget *on, QPoint at)
    {
        QTest::mouseDClick(on, Qt::LeftButton, {}, at);
        settle();
    }
};

TEST(HostFrame, TheStripMovesAWindowThatMayMove)
{
    Hosted h;
    ASSERT_EQ(h.client(), kClient);
    h.dragStrip(QPoint(100, 100));
    EXPECT_EQ(h.client(), kClient.translated(100, 100));
}

TEST(HostFrame, AnUnmovableWindowStaysWhereItWasPut)
{
    Hosted h(WindowFrame::Unmovable);
    EXPECT_EQ(h.frame->geometry(), kClient.adjusted(0, -kStrip, 0, 0)) << "no strip above it";
    h.dragStrip(QPoint(100, 100));
    EXPECT_EQ(h.client(), kClient) << "the unmovable window moved";
}

TEST(HostFrame, AWindowWithABorderAloneHasNoStrip)
{
    for (const bool askedFirst : {true, false}) {
        Hosted h(askedFirst ? std::optional(WindowFrame::BorderOnly) : std::nullopt);
        if (!askedFirst) {
            h.frame->setKind(WindowFrame::BorderOnly);
            Hosted::settle();
        }
        EXPECT_EQ(h.client(), kClient) << "asked " << (askedFirst ? "first" : "later");
        EXPECT_EQ(h.frame->geometry(), kClient) << "asked " << (askedFirst ? "first" : "later");
        // Above the client area there is nothing of ours: a double-click
        // there is nobody's.
        EXPECT_EQ(h.host->childAt(kClient.topLeft() - QPoint(0, 1)), nullptr);
    }
}

TEST(HostFrame, ADoubleClickOnTheStripNeverReachesTheWindow)
{
    Hosted h;
    Hosted::doubleClick(h.frame, h.onStrip());
    EXPECT_EQ(h.windowDoubleClicks, 0);
    EXPECT_FALSE(h.window->isMinimized());
    // The window's own client area still has its double-clicks.
    Hosted::doubleClick(h.window, QPoint(10, 10));
    EXPECT_EQ(h.windowDoubleClicks, 1);
}

TEST(HostFrame, ADoubleClickOnTheStripRecallsAParkedWindow)
{
    Hosted h;
    h.window->setWindowState(Qt::WindowMinimized);
    Hosted::settle();
    EXPECT_EQ(h.frame->height(), kStrip) << "a parked window shows its strip alone";
    Hosted::doubleClick(h.frame, h.onStrip());
    EXPECT_FALSE(h.window->isMinimized());
    EXPECT_EQ(h.frame->height(), kStrip + kClient.height());
    EXPECT_EQ(h.windowDoubleClicks, 0);
}

// A window that parks itself on a double-click on its own background (the
// palette) leaves the event unhandled: it comes on to the frame, which must
// not take it for one on its strip and recall the window at once.
TEST(HostFrame, TheWindowsOwnDoubleClickDoesNotRecallIt)
{
    Hosted h;
    platform::onEvents(h.window, {QEvent::MouseButtonDblClick}, h.window, [&h](QEvent *e) {
        h.window->setWindowState(Qt::WindowMinimized);
        e->ignore();
    });
    Hosted::doubleClick(h.window, QPoint(10, 10));
    EXPECT_TRUE(h.window->isMinimized()) << "the frame recalled the window it parked";
    EXPECT_EQ(h.frame->height(), kStrip);
}

} // namespace
