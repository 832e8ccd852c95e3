// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/window_stack.h"
#include "platform/surface/window_buffer.h"

#include <QApplication>
#include <QBackingStore>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A window that paints one colour and counts its paints.
class Plain : public QWidget
{
public:
    int paints = 0;
    QColor colour = Qt::darkCyan;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), colour);
    }
};

// A child widget reports the buffer of the window it is in. With no backing store the result is an
// invalid size, which differs from the 1 by 1 of a released buffer.
QSize bufferSize(QWidget &w)
{
    QBackingStore *store = w.backingStore();
    return store ? store->size() : QSize();
}

// Show and paint events are delivered through the event loop, so it runs after show() and again
// after the forced repaint.
void showAndPaint(QWidget &w)
{
    w.show();
    QApplication::processEvents();
    w.repaint();
    QApplication::processEvents();
}

} // namespace

TEST(WindowBuffer, AHiddenWindowGivesItsBufferBackAndPaintsAllOfItWhenShownAgain)
{
    Plain w;
    w.resize(640, 480);
    platform::releaseBufferWhenHidden(&w);
    showAndPaint(w);
    ASSERT_EQ(bufferSize(w), QSize(640, 480));

    w.hide();
    QApplication::processEvents();
    EXPECT_EQ(bufferSize(w), QSize(1, 1));

    // Shown again: a full-sized buffer, painted everywhere.
    w.colour = Qt::darkMagenta;
    // The colour changed while the window was hidden, so old pixels cannot pass for a new paint.
    const int before = w.paints;
    showAndPaint(w);
    EXPECT_EQ(bufferSize(w), QSize(640, 480));
    EXPECT_GT(w.paints, before);
    // The cast holds only where the platform's backing store paints into a QImage.
    auto *image = static_cast<QImage *>(w.backingStore()->paintDevice());
    ASSERT_EQ(image->size(), QSize(640, 480));
    EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::darkMagenta));
    EXPECT_EQ(image->pixelColor(639, 479), QColor(Qt::darkMagenta));
}

TEST(WindowBuffer, AWindowWithoutTheWatchKeepsItsBuffer)
{
    Plain w;
    w.resize(320, 200);
    showAndPaint(w);
    w.hide();
    QApplication::processEvents();
    EXPECT_EQ(bufferSize(w), QSize(320, 200));
}

TEST(WindowBuffer, AHiddenChildLeavesItsWindowsBufferAlone)
{
    Plain w;
    w.resize(320, 200);
    // The parent deletes this child, so it must be on the heap.
    auto *child = new Plain;
    child->setParent(&w);
    child->setGeometry(10, 10, 50, 50);
    // The child is watched too, but it draws into its window's buffer, which the visible window
    // still needs.
    platform::releaseBufferWhenHidden(child);
    platform::releaseBufferWhenHidden(&w);
    showAndPaint(w);
    child->hide();
    QApplication::processEvents();
    EXPECT_EQ(bufferSize(w), QSize(320, 200));
}

TEST(WindowBuffer, AScreenCoverUnderAnotherGivesItsBufferBackAndPaintsAgainWhenAsked)
{
    Plain below, above;
    platform::coverScreen(&below);
    platform::coverScreen(&above);
    // The lower cover is painted first, so it has a full buffer to give back once the other one
    // covers it.
    showAndPaint(below);
    const QSize full = below.size();
    ASSERT_EQ(bufferSize(below), full);
    showAndPaint(above);
    QApplication::processEvents();
    EXPECT_EQ(bufferSize(below), QSize(1, 1));
    EXPECT_EQ(bufferSize(above), full);

    above.hide();
    below.colour = Qt::darkYellow;
    // Hiding the upper cover is followed by an explicit update(), and that paint must find a
    // full-sized buffer again. The last pixel shows that the new colour reached the far corner.
    below.update();
    QApplication::processEvents();
    EXPECT_EQ(bufferSize(below), full);
    auto *image = static_cast<QImage *>(below.backingStore()->paintDevice());
    EXPECT_EQ(image->pixelColor(full.width() - 1, full.height() - 1), QColor(Qt::darkYellow));
}
