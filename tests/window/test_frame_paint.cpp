// SPDX-License-Identifier: GPL-3.0-or-later
// A window framed inside the host, painted into pictures of its own: what
// its controls repaint (a caret blinking, typed text) is told as their
// areas alone and never repaints the host; drawn, the frame shows exactly
// what the toolkit paints of it into the host.

#include "platform/backend/event_watch.h"
#include "platform/host/frame_paint.h"
#include "platform/host/host_frame.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using platform::host::Frame;
using platform::host::FramePaint;

namespace {

// What the toolkit paints of a widget on its own, as into a window's buffer.
QImage paintedAlone(QWidget *w)
{
    return w->grab().toImage();
}

// A control's background, filled, and perhaps the window's behind it.
constexpr int kBareColours = 2;

int colours(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// A host with a dialog framed inside it: a text box and a button on a
// coloured background.
struct Hosted
{
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    QWidget *dialog = new QWidget;
    QLineEdit *text = new QLineEdit(dialog);
    QPushButton *button = new QPushButton(QStringLiteral("保存"), dialog);
    Frame *frame = nullptr;
    int hostUpdates = 0;

    Hosted()
    {
        host->resize(800, 600);
        dialog->setWindowTitle(QStringLiteral("保存"));
        dialog->setGeometry(228, 254, 360, 80);
        dialog->setAutoFillBackground(true);
        QPalette back = dialog->palette();
        back.setColor(QPalette::Window, QColor(0xc0, 0xe0, 0xff));
        dialog->setPalette(back);
        text->setGeometry(3, 14, 275, 20);
        button->setGeometry(282, 40, 58, 19);
        frame = new Frame(dialog, host.get());
        host->show();
        dialog->show();
        // The toolkit's requests to repaint the host's buffer.
        platform::onEvents(host.get(), {QEvent::UpdateRequest}, host.get(),
                           [this](QEvent *) { ++hostUpdates; });
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // What the toolkit paints of the frame, as into the host's buffer.
    QImage painted(int scale) const
    {
        QImage out(frame->size() * scale, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        out.setDevicePixelRatio(scale);
        frame->render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
        out.setDevicePixelRatio(1);
        return out;
    }

    QRect deviceRect(const QWidget *w, int scale) const
    {
        const QRect logical(w->mapTo(frame, QPoint(0, 0)), w->size());
        return QRect(logical.topLeft() * scale, logical.size() * scale);
    }
};

void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class FramePaintScale : public ::testing::TestWithParam<int>
{
};

TEST_P(FramePaintScale, DrawsWhatTheToolkitPaintsAndTypedTextWhereItChanged)
{
    const int scale = GetParam();
    Hosted h;
    h.text->setText(QStringLiteral("/tmp/cut"));
    Hosted::settle();
    const QImage before = h.painted(scale);

    QRegion changed;
    QImage shown(h.frame->size() * scale, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::red);
    {
        FramePaint paint(h.frame, scale, [&](const QRegion &r) { changed += r; });
        paint.draw(shown, QRegion(shown.rect()));
        EXPECT_EQ(shown, before) << "the frame drawn differs from the toolkit's painting";

        changed = QRegion();
        h.hostUpdates = 0;
        h.text->setText(QStringLiteral("/tmp/cut.bmp"));
        Hosted::settle();
        EXPECT_FALSE(changed.isEmpty()) << "typing told nothing";
        EXPECT_TRUE(QRegion(h.deviceRect(h.text, scale)).contains(changed.boundingRect()))
            << "typing changed more than the text box";
        EXPECT_EQ(h.hostUpdates, 0) << "typing repainted the host";
        paint.draw(shown, changed);
    }
    // The toolkit paints it again itself: the picture drawn where it
    // changed is what it paints now.
    Hosted::settle();
    const QImage after = h.painted(scale);
    EXPECT_NE(after, before);
    EXPECT_EQ(shown, after) << "the typed text drawn differs from the toolkit's painting";
}

INSTANTIATE_TEST_SUITE_P(Scales, FramePaintScale, ::testing::Values(1, 2));

// A caret blinking in the text box: with the frame painted apart, its
// blinks are told as the text box's area and never reach the host's
// buffer; painted by the toolkit, each blink repaints the host.
TEST(FramePaint, CaretBlinksRepaintOnlyTheTextBox)
{
    QApplication::setCursorFlashTime(200); // a blink each 100 ms
    for (const bool apart : {false, true}) {
        Hosted h;
        QRegion changed;
        int tellings = 0;
        std::unique_ptr<FramePaint> paint;
        if (apart)
            paint = std::make_unique<FramePaint>(h.frame, 1, [&](const QRegion &r) {
                changed += r;
                ++tellings;
            });
        h.host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(h.host.get())) << "the host never became active";
        h.text->setFocus();
        Hosted::settle();
        changed = QRegion();
        tellings = 0;
        h.hostUpdates = 0;
        runFor(700);
        if (apart) {
            EXPECT_GE(tellings, 3) << "no blinks told";
            EXPECT_TRUE(QRegion(h.deviceRect(h.text, 1)).contains(changed.boundingRect()));
            EXPECT_EQ(h.hostUpdates, 0) << "a blink repainted the host";
        } else {
            EXPECT_GE(h.hostUpdates, 3) << "the blinks do not repaint the host here either";
        }
    }
}

// A chooser the framed window owns (the file chooser of the save dialog)
// is a window of its own: the toolkit paints it and its controls into its
// own buffer, as any window, whether it was made before the frame was
// taken or after; nothing of its painting is told as the frame's.
TEST(FramePaint, AWindowTheFramedWindowOwnsIsPaintedByTheToolkit)
{
    for (const bool madeFirst : {true, false}) {
        Hosted h;
        QRegion changed;
        std::unique_ptr<QDialog> chooser;
        QPushButton *ok = nullptr;
        auto makeChooser = [&] {
            chooser = std::make_unique<QDialog>(h.dialog);
            ok = new QPushButton(QStringLiteral("OK"), chooser.get());
            ok->setGeometry(10, 10, 80, 24);
            chooser->resize(200, 80);
        };
        if (madeFirst)
            makeChooser();
        FramePaint paint(h.frame, 1, [&](const QRegion &r) { changed += r; });
        if (!madeFirst)
            makeChooser();
        chooser->show();
        Hosted::settle();
        changed = QRegion();
        ok->setText(QStringLiteral("Cancel"));
        Hosted::settle();

        const char *when = madeFirst ? "made before" : "made after";
        EXPECT_FALSE(ok->testAttribute(Qt::WA_PaintOnScreen)) << when;
        EXPECT_FALSE(chooser->testAttribute(Qt::WA_PaintOnScreen)) << when;
        EXPECT_TRUE(changed.isEmpty()) << when << ": the chooser's repaint was told as the frame's";
        // Painted, the button shows its frame and text over its
        // background; left out, its background alone.
        EXPECT_GT(colours(paintedAlone(ok)), kBareColours) << when << ": the button is not painted";
    }
}

// A window framed inside the host fills its background whole, as the
// toolkit fills every window's, also where it asked for nothing: the
// screen never shows through its bare parts.
TEST(FramePaint, AFramedWindowFillsItsBareBackground)
{
    const QColor back(0x12, 0x34, 0x56);
    QWidget host;
    host.resize(400, 300);
    auto *window = new QWidget;
    window->setGeometry(50, 80, 120, 40);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, back);
    window->setPalette(p);
    auto *frame = new Frame(window, &host);
    host.show();
    window->show();
    Hosted::settle();

    for (const int scale : {1, 2}) {
        QImage shown(frame->size() * scale, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        FramePaint paint(frame, scale, [](const QRegion &) {});
        paint.draw(shown, QRegion(shown.rect()));
        for (const QPoint bare : {QPoint(0, Frame::kStrip), QPoint(60, Frame::kStrip + 20),
                                  QPoint(119, Frame::kStrip + 39)})
            EXPECT_EQ(QColor::fromRgba(shown.pixel(bare * scale + QPoint(scale - 1, scale - 1))),
                      back)
                << "at " << bare.x() << "," << bare.y() << ", scale " << scale;
    }
}

} // namespace
