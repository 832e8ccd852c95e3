// SPDX-License-Identifier: GPL-3.0-or-later
// A child surface moving over a window that is shown straight from its
// pictures: the window shows the child with its own frames.
#include "platform/backend/event_watch.h"
#include "platform/backend/frame_pacing.h"
#include "platform/backend/window_presenter.h"
#include "platform/display/backends.h"
#include "platform/surface/surface.h"
#include "support/event_loop.h"
#include "unit/surface/surface_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using platform::Surface;

namespace {

constexpr QRgb kBehind = 0xFF808080u;
constexpr QSize kWindow(200, 120);
constexpr QSize kChild(16, 12);

// The window's pixels as the display would hold them.
class ScreenPresenter : public platform::WindowPresenter
{
public:
    QImage screen{kWindow, QImage::Format_RGB32};

    void present(QWidget *, const QImage &picture, const QRegion &area, QPoint origin) override
    {
        // One for one, whatever pixel ratio the picture carries.
        const QImage pixels(picture.constBits(), picture.width(), picture.height(),
                            picture.bytesPerLine(), picture.format());
        QPainter p(&screen);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &r : area)
            p.drawImage(r.topLeft(), pixels, r.translated(-origin));
    }

    void fill(QWidget *, const QRegion &area, QRgb colour) override
    {
        QPainter p(&screen);
        for (const QRect &r : area)
            p.fillRect(r, QColor::fromRgb(colour));
    }
};

// A picture whose corners differ, so that a shifted copy shows.
QImage childPicture()
{
    QImage img(kChild, QImage::Format_RGB32);
    img.fill(0xFFFF0000u);
    img.setPixel(0, 0, 0xFF0000FFu);
    img.setPixel(kChild.width() - 1, kChild.height() - 1, 0xFF00FF00u);
    return img;
}

class ChildPresent : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::useWindowPresenter(&presenter);
        presenter.screen.fill(Qt::black);
        window.resize(kWindow);
        window.setBackColor(0x00808080u); // kBehind
        child = new Surface(Surface::Unit::Pixels, &window);
        child->resize(kChild);
        child->setPicture(childPicture());
        child->move(4, 4);
        window.presentDirectly();
        window.show();
        runFor(frames(3));
    }

    void TearDown() override { platform::useWindowPresenter(nullptr); }

    std::chrono::milliseconds frames(int n) const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   n * platform::frameInterval(&window))
            + 2ms;
    }

    // The window's picture with the child's over it at its place.
    QImage expected() const
    {
        QImage img(kWindow, QImage::Format_RGB32);
        img.fill(kBehind);
        QPainter(&img).drawImage(child->pos(), childPicture());
        return img;
    }

    ScreenPresenter presenter;
    Surface window{Surface::Unit::Pixels};
    Surface *child = nullptr;
};

TEST_F(ChildPresent, ShownExactlyOnceSettled)
{
    EXPECT_EQ(testing_surface::differences(presenter.screen, expected()), "");
}

TEST_F(ChildPresent, MovesWakeNothingButTheWindowsFrame)
{
    int requests = 0;
    QObject counter;
    platform::watchEvents(child, {QEvent::UpdateRequest}, &counter, [&](QEvent *) {
        ++requests;
        return false;
    });
    constexpr int kMoves = 40;
    for (int i = 1; i <= kMoves; ++i) {
        child->move(4 + 3 * i, 4 + i);
        QApplication::processEvents();
    }
    // Each move used to post the child a repaint of its own.
    EXPECT_LE(requests, 1);
    runFor(frames(2));
    EXPECT_EQ(testing_surface::differences(presenter.screen, expected()), "");
}

TEST_F(ChildPresent, EachMoveIsOnTheScreenWithinAFrame)
{
    // Steps right, left over its own pixels, and far away.
    const QPoint steps[] = {{5, 4}, {2, 6}, {150, 100}, {151, 100}, {0, 0}};
    for (const QPoint &to : steps) {
        child->move(to);
        runFor(frames(1));
        EXPECT_EQ(testing_surface::differences(presenter.screen, expected()), "") << "at " << to.x() << "," << to.y();
    }
}

TEST_F(ChildPresent, HiddenAndShownAgainStillFollows)
{
    child->hide();
    runFor(frames(2));
    QImage bare(kWindow, QImage::Format_RGB32);
    bare.fill(kBehind);
    EXPECT_EQ(testing_surface::differences(presenter.screen, bare), "");
    child->show();
    child->move(60, 30);
    runFor(frames(2));
    EXPECT_EQ(testing_surface::differences(presenter.screen, expected()), "");
    child->move(90, 40);
    runFor(frames(2));
    EXPECT_EQ(testing_surface::differences(presenter.screen, expected()), "");
}

// A dialog the window owns (a chooser) is a window of its own: the
// toolkit paints it, background and all, into its own buffer; the window
// shown from its pictures leaves it alone.
TEST_F(ChildPresent, ADialogTheWindowOwnsPaintsItsOwnBackground)
{
    QDialog dialog(&window);
    const QColor back(0x20, 0x60, 0xa0);
    QPalette p = dialog.palette();
    p.setColor(QPalette::Window, back);
    dialog.setPalette(p);
    dialog.resize(60, 40);
    dialog.show();
    runFor(frames(3));
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_NoSystemBackground));
    const QImage painted = dialog.grab().toImage();
    EXPECT_EQ(QColor::fromRgb(painted.pixel(30, 20)), back);
}

} // namespace
