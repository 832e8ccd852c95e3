// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog and the preview: saving the lifted rectangle, every
// failure leaving things as they were, browsing, cancelling, previewing.

#include "app/forms.h"
#include "app/startup.h"
#include "palette/form2.h"
#include "platform/display/screen_capture.h"
#include "platform/pixels/bmp_writer.h"
#include "platform/pixels/rounding.h"
#include "platform/runtime/common_dialog.h"
#include "platform/runtime/geometry.h"
#include "platform/runtime/message_box.h"
#include "save/form3.h"
#include "save/form5.h"
#include "selection/form1a.h"
#include "selection/module1.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Gives each pixel a colour that tells its place, so a copy that is shifted by one pixel fails.
// Pixel (300,260) has red 44, green 4 and blue 0x40 + 1 + 1 * 4 = 0x45. Within the first 1024
// columns no colour repeats.
QImage screenPicture()
{
    const QSize size = QGuiApplication::primaryScreen()->size();
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, 0x40 + ((x >> 8) + (y >> 8) * 4));
    }
    return img;
}

// Deferred deletes are sent by hand because processEvents does not run them when no event loop is
// active. Without this a closed window could still exist when a test looks for it.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// button is the one that changed and held is what is down after the event, so a move passes
// NoButton with the left button held, and a release passes the left button with nothing held.
void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A left drag on the selection window, as the pointer sends it.
void drag(QPoint from, QPoint to)
{
    // With equal points this is a click: it lifts nothing, drops a rectangle that was lifted
    // before, and still brings up the save dialog. Many tests use it for one of these effects.
    QWidget *view = app::form1A().picView;
    mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A file that cannot be opened gives an empty array, the same as an empty file, so compare with
// contents that are not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Message
{
    QString text;
    platform::MsgIcon icon;
};

// Runs the program with a made-up screen and with message boxes recorded in a list. Each test
// starts with the save tool selected and the selection window ready for a drag.
class SaveDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Windows and selection state are global and can outlive an earlier test in the same
        // process, so both are cleared before the start.
        app::destroyAll();
        Module1::Reset();
        // Set before startUp, so that a capture made from there on reads the picture in this
        // fixture. The hooks hold this, so TearDown has to take them out before the fixture is
        // gone.
        platform::setScreenGrabber([this] { return screen; });
        platform::setMessageBoxHandler([this](const QString &text, platform::MsgIcon icon) {
            messages.push_back({text, icon});
        });
        app::startUp();
        settle();
        // Selecting the button is what opens the selection window that drag sends its events to.
        app::form2().Option13->setValue(true); // the save tool
        settle();
    }

    void TearDown() override
    {
        // A chooser set by a test may refer to that test's local variables, which are gone by now.
        platform::CommonDialog::resetChoosers();
        platform::setMessageBoxHandler({});
        // The windows go while the screen grabber is still set, and settle finishes their deferred
        // deletes before it is removed.
        app::destroyAll();
        settle();
        platform::setScreenGrabber({});
    }

    // Drags out a rectangle and opens the save dialog with `path` typed.
    Form3 &liftAndType(QRect r, const QString &path)
    {
        // QRect::bottomRight is the last pixel inside, so one more is added to reach the far edge.
        // For (100,80) with size 37 x 21 it is (136,100), the drag ends at (137,101), and the lift
        // is 37 x 21.
        drag(r.topLeft(), r.bottomRight() + QPoint(1, 1));
        EXPECT_TRUE(app::form3Exists());
        Form3 &dialog = app::form3();
        EXPECT_TRUE(dialog.isVisible());
        dialog.Text1->setText(path);
        return dialog;
    }

    // The sign that a save or a cancel went through: the dialog and the selection window are
    // hidden and the palette is back on Option1.
    bool saveToolEnded()
    {
        return !app::form3().isVisible() && !app::form1A().isVisible()
            && app::form2().Option1->Value();
    }

    QImage screen = screenPicture();
    std::vector<Message> messages;
    // Deleted with its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

// Places and sizes are compared in twips with a tolerance of one pixel, since a widget can only
// stand on whole pixels. At 15 twips per pixel the dialog's place (3420, 3810) is pixel (228,
// 254).
TEST_F(SaveDialog, HasItsDesignControlsAndPlaces)
{
    drag(QPoint(5, 5), QPoint(5, 5));
    Form3 &dialog = app::form3();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" 保存"));
    EXPECT_FALSE(dialog.isModal());
    // Above the program's own windows only, not above other programs'.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    const double tpp = platform::screenTwipsPerPixel();
    // Placed at (3420, 3810); the offscreen platform puts its pretend frame
    // there rather than the client area, X11 the client area.
    const QPoint place(platform::roundHalfEven(3420 / tpp), platform::roundHalfEven(3810 / tpp));
    EXPECT_TRUE(dialog.geometry().topLeft() == place || dialog.frameGeometry().topLeft() == place)
        << dialog.geometry().x() << "," << dialog.geometry().y();
    EXPECT_NEAR(dialog.width() * tpp, 5115, tpp);
    EXPECT_NEAR(dialog.height() * tpp, 945, tpp);
    EXPECT_EQ(dialog.CommonDialog1->Filter, QStringLiteral("bmp(*.bmp)|*.bmp|"));
    EXPECT_EQ(dialog.Text1->Text(), QString());

    struct Control
    {
        QWidget *widget;
        const char *caption;
        double left, top, width, height;
    };
    const Control controls[] = {
        {dialog.Text1, "", 45, 210, 4125, 300},
        {dialog.Command1, "参照", 4200, 210, 885, 315},
        {dialog.Command4, "プレビュー", 2010, 600, 1020, 285},
        {dialog.Command3, "キャンセル", 3105, 600, 1020, 285},
        {dialog.Command2, "保存", 4215, 600, 870, 285},
    };
    for (const Control &c : controls) {
        SCOPED_TRACE(c.caption);
        // The text box is no push button, so the cast gives null and its caption is not compared.
        if (auto *b = qobject_cast<QPushButton *>(c.widget)) {
            EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
        }
        EXPECT_NEAR(platform::left(c.widget), c.left, tpp);
        EXPECT_NEAR(platform::top(c.widget), c.top, tpp);
        EXPECT_NEAR(platform::width(c.widget), c.width, tpp);
        EXPECT_NEAR(platform::height(c.widget), c.height, tpp);
    }
    // The picture it carries lies below the client area.
    EXPECT_GE(dialog.Picture1->mapTo(&dialog, QPoint(0, 0)).y(), dialog.height());
}

TEST_F(SaveDialog, SavesTheLiftedPixelsAndEndsTheSaveTool)
{
    const QRect r(100, 80, 37, 21);
    // Has no extension on purpose: the file must be written under the name as typed, and the check
    // further down makes sure that no second file with .bmp appears. Reading it back therefore
    // names the format.
    const QString path = dir.filePath(QStringLiteral("cut"));
    liftAndType(r, path).Command2->click();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("保存完了"));
    EXPECT_EQ(messages[0].icon, platform::MsgIcon::None);
    const QImage saved(path, "BMP");
    ASSERT_EQ(saved.size(), r.size());
    // Setting the alpha bits on the saved side leaves the three colour channels to decide,
    // whatever alpha the file is read back with.
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            ASSERT_EQ(saved.pixel(x, y) | 0xFF000000u, screen.pixel(r.x() + x, r.y() + y));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bmp")));
    EXPECT_TRUE(saveToolEnded());
    // The rectangle outlives the save.
    EXPECT_EQ(Module1::SelActive, -1);
    EXPECT_EQ(QRectF(Module1::SelX, Module1::SelY, Module1::SelW, Module1::SelH), QRectF(r));
}

TEST_F(SaveDialog, SavesTheBlankPictureBeforeAnyLiftAndTheLastLiftAfterADrop)
{
    const QString path = dir.filePath(QStringLiteral("blank.bmp"));
    drag(QPoint(10, 10), QPoint(10, 10)); // a click: nothing lifted
    app::form3().Text1->setText(path);
    app::form3().Command2_Click();
    QImage saved(path, "BMP");
    // Without a lift the picture box still has its first size, 33 x 33, filled with white, and
    // saving it counts as a success.
    ASSERT_EQ(saved.size(), QSize(33, 33));
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 33; ++x)
            ASSERT_EQ(saved.pixel(x, y) | 0xFF000000u, 0xFFFFFFFFu);

    // The save above ended the tool, so it has to be selected again before the next drag.
    app::form2().Option13->setValue(true);
    const QRect r(50, 60, 8, 9);
    drag(r.topLeft(), r.bottomRight() + QPoint(1, 1));
    // Dropping clears SelActive but not the dialog's picture. The save below therefore still
    // writes the 8 x 9 lift, whose pixel (3,4) comes from screen pixel (53,64).
    drag(QPoint(300, 300), QPoint(300, 300)); // drops it, lifts nothing
    EXPECT_EQ(Module1::SelActive, 0);
    app::form3().Command2_Click();
    saved = QImage(path, "BMP");
    ASSERT_EQ(saved.size(), r.size());
    EXPECT_EQ(saved.pixel(3, 4) | 0xFF000000u, screen.pixel(53, 64));
}

// Every failure: the critical message, both windows open, the tool still
// selected, and the existing file untouched.
TEST_F(SaveDialog, AFailedSaveChangesNothing)
{
    const QString existing = dir.filePath(QStringLiteral("keep.bmp"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous contents");
    }
    // Four ways to fail: no name, a folder that does not exist, an existing folder as the file,
    // and the same with a slash at the end.
    const QString paths[] = {QString(), dir.filePath(QStringLiteral("missing/keep.bmp")),
                             dir.path(), dir.path() + QStringLiteral("/")};
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        // The list is shared by all passes, and the count of 1 below holds for a single pass.
        messages.clear();
        Form3 &dialog = liftAndType(QRect(20, 20, 10, 10), path);
        dialog.Command2->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("ファイルが存在しません"));
        EXPECT_EQ(messages[0].icon, platform::MsgIcon::Critical);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(app::form1A().isVisible());
        EXPECT_TRUE(app::form2().Option13->Value());
        EXPECT_EQ(dialog.Text1->Text(), path);
        EXPECT_EQ(readAll(existing), QByteArray("previous contents"));
        // Hidden entries are listed too, so a partial or temporary file left behind by a failed
        // save would show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("keep.bmp")});
        // Also keeps the passes independent: the next one begins without a lifted rectangle, as
        // the first did.
        drag(QPoint(400, 400), QPoint(400, 400)); // drop the rectangle again
    }
}

// A pasted path is saved to as it is: a tab in it does not vanish and
// turn it into the name of another file, which stays as it was.
TEST_F(SaveDialog, APastedPathIsSavedToAsItIs)
{
    // The name that the pasted path would turn into if the tab were dropped. Its contents show
    // whether the save went there.
    const QString other = dir.filePath(QStringLiteral("ab.bmp"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("another picture");
    }
    const QString pasted = dir.filePath(QStringLiteral("a\tb.bmp"));
    Form3 &dialog = liftAndType(QRect(20, 30, 8, 6), QString());
    QApplication::clipboard()->setText(pasted);
    // Goes through the clipboard because setText would not exercise what the text box does to
    // pasted text.
    dialog.Text1->paste();
    EXPECT_EQ(dialog.Text1->Text(), pasted);
    dialog.Command2->click();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("保存完了"));
    EXPECT_EQ(QImage(pasted, "BMP").size(), QSize(8, 6));
    EXPECT_EQ(readAll(other), QByteArray("another picture"));
}

TEST_F(SaveDialog, BrowseTakesTheChoosersFileNameAndIgnoresFailures)
{
    // A queue with one entry for each call that returns; nullopt stands for a cancel. There must
    // be an entry for each such call, since front on an empty vector is undefined.
    std::vector<std::optional<QString>> answers = {QStringLiteral("/tmp/picked.bmp"),
                                                   std::nullopt};
    QString filterSeen;
    bool fail = false;
    platform::CommonDialog::Choosers c;
    c.saveFile = [&](const QString &, const QString &filter, QWidget *) {
        filterSeen = filter;
        // Thrown before an answer is taken, so the failing call needs no entry in the queue.
        if (fail)
            throw std::runtime_error("no chooser");
        auto a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    platform::CommonDialog::setChoosers(c);

    // Before any choice a cancel empties the box, whatever was typed.
    Form3 &dialog = liftAndType(QRect(5, 5, 2, 2), QStringLiteral("typed.bmp"));
    // Goes in front, so the calls give a cancel, then the picked name, then a cancel again. The
    // first cancel comes before any choice and leaves the box empty; the second brings the picked
    // name back.
    answers.insert(answers.begin(), std::nullopt);
    dialog.Command1->click();
    EXPECT_EQ(dialog.Text1->Text(), QString());
    EXPECT_EQ(filterSeen, QStringLiteral("bmp(*.bmp)|*.bmp|"));

    dialog.Command1->click();
    EXPECT_EQ(dialog.Text1->Text(), QStringLiteral("/tmp/picked.bmp"));
    dialog.Text1->setText(QStringLiteral("typed again"));
    dialog.Command1->click(); // cancelled: the last choice comes back
    EXPECT_EQ(dialog.Text1->Text(), QStringLiteral("/tmp/picked.bmp"));

    // A chooser that throws has to act like a cancel: the last chosen name returns, no message
    // appears and the exception does not reach the caller.
    fail = true;
    dialog.Text1->setText(QStringLiteral("x"));
    dialog.Command1->click();
    EXPECT_EQ(dialog.Text1->Text(), QStringLiteral("/tmp/picked.bmp"));
    EXPECT_TRUE(messages.empty());
}

// Cancel hides the dialog and does not destroy it, so the next visit gets the same object with its
// text. Closing it from the title bar, tested next, does destroy it.
TEST_F(SaveDialog, CancelEndsTheToolAndKeepsTheRectangleAndThePath)
{
    const QRect r(30, 40, 12, 6);
    Form3 &dialog = liftAndType(r, QStringLiteral("kept path"));
    dialog.Command3->click();
    EXPECT_TRUE(saveToolEnded());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Module1::SelActive, -1);

    // The next visit: a new capture, the old rectangle, the same dialog.
    app::form2().Option13->setValue(true);
    drag(QPoint(200, 200), QPoint(200, 200));
    EXPECT_EQ(&app::form3(), &dialog);
    EXPECT_EQ(dialog.Text1->Text(), QStringLiteral("kept path"));
}

TEST_F(SaveDialog, TitleBarCloseRebuildsTheDialogWithAnEmptyPath)
{
    Form3 &dialog = liftAndType(QRect(30, 40, 12, 6), QStringLiteral("forgotten"));
    // A changed filter helps to tell a rebuilt dialog from a reused one, which would still carry
    // this value.
    dialog.CommonDialog1->Filter = QStringLiteral("changed");
    dialog.close();
    // Lets a deferred delete run before the existence check. The reference dialog is dead from
    // here on, so the rest asks app::form3() again.
    settle();
    EXPECT_FALSE(app::form3Exists());
    drag(QPoint(200, 200), QPoint(200, 200));
    ASSERT_TRUE(app::form3Exists());
    EXPECT_TRUE(app::form3().isVisible());
    EXPECT_EQ(app::form3().Text1->Text(), QString());
    EXPECT_EQ(app::form3().CommonDialog1->Filter, QStringLiteral("bmp(*.bmp)|*.bmp|"));
}

// Follows the preview's timer: showing a picture turns it on, a tick fits the window to the
// picture, and once they match it turns itself off. A new picture of another size has to turn it
// on again.
TEST_F(SaveDialog, PreviewShowsAndFitsTheLiftedPixels)
{
    Form3 &dialog = liftAndType(QRect(10, 20, 150, 90), QString());
    dialog.Command4->click();
    ASSERT_TRUE(app::form5Exists());
    Form5 &preview = app::form5();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(preview.windowTitle(), QString());
    EXPECT_FALSE(preview.windowFlags() & Qt::WindowTitleHint);
    EXPECT_EQ(preview.Timer1->Interval(), 5);
    EXPECT_TRUE(preview.Timer1->Enabled());
    const double tpp = platform::screenTwipsPerPixel();
    EXPECT_NEAR(platform::left(preview.Picture1), -30, tpp);
    EXPECT_NEAR(platform::top(preview.Picture1), -165, tpp);
    EXPECT_EQ(preview.Picture1->Image(), app::form1A().picSelect->Image());
    // The size inside the border, equal to the lifted rectangle.
    EXPECT_EQ(preview.Picture1->size(), QSize(150, 90));

    // Runs the tick by hand, so the size check need not wait for the interval of 5 ms.
    preview.Timer1->tick();
    EXPECT_NEAR(platform::width(&preview), platform::width(preview.Picture1), tpp);
    EXPECT_NEAR(platform::height(&preview), platform::height(preview.Picture1), tpp);
    // Fitted, the timer stops waking the program.
    QElapsedTimer waited;
    waited.start();
    // Here the real timer has to fire. The loop gives up after 2 seconds, so a timer that keeps
    // running fails the check below and does not hang the test.
    while (preview.Timer1->Enabled() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(preview.Timer1->Enabled());

    // A second preview of another rectangle replaces the picture; the
    // window follows within one tick.
    drag(QPoint(400, 300), QPoint(400, 300));
    // Lifts 60 x 40 from (400,300), so pixel (5,5) of the new picture is screen pixel (405,305).
    // The click before it was needed to drop the first rectangle.
    drag(QPoint(400, 300), QPoint(460, 340));
    app::form3().Command4->click();
    EXPECT_EQ(preview.Picture1->size(), QSize(60, 40));
    EXPECT_TRUE(preview.Timer1->Enabled()); // the new size wants a fit
    EXPECT_EQ(preview.Picture1->Image().pixel(5, 5) | 0xFF000000u, screen.pixel(405, 305));
    preview.Timer1->tick();
    EXPECT_NEAR(platform::width(&preview), platform::width(preview.Picture1), tpp);
    EXPECT_NEAR(platform::height(&preview), platform::height(preview.Picture1), tpp);
    EXPECT_TRUE(messages.empty());
}

// The picture box is placed partly outside the window, so the preview does not start at the
// picture's first row. The test checks the visible part through the window and then the whole box
// with its border.
TEST_F(SaveDialog, ThePreviewHidesTheLeftBorderAndTheTopRows)
{
    liftAndType(QRect(10, 20, 150, 90), QString()).Command4->click();
    Form5 &preview = app::form5();
    preview.Timer1->tick();
    const double tpp = platform::screenTwipsPerPixel();
    const int border = preview.Picture1->borderWidth();
    EXPECT_EQ(border, 2);
    // Outer size: the picture and the border on each side.
    EXPECT_NEAR(platform::width(preview.Picture1), (150 + 2 * border) * tpp, 0.5);
    EXPECT_NEAR(platform::height(preview.Picture1), (90 + 2 * border) * tpp, 0.5);
    // (-30, -165) twips is (-2, -11) pixels: the left border lies just
    // outside the window, and with the top border the picture's 9 top rows.
    EXPECT_EQ(preview.Picture1->mapTo(&preview, QPoint(0, 0)), QPoint(0, -9));
    const QImage shown = preview.grab().toImage();
    // The sample points below reach (119,59), so the grabbed image has to be at least 120 x 60.
    ASSERT_GE(shown.width(), 120);
    ASSERT_GE(shown.height(), 60);
    for (const QPoint p : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 59), QPoint(73, 41)})
        EXPECT_EQ(shown.pixel(p) | 0xFF000000u, screen.pixel(10 + p.x(), 20 + 9 + p.y()))
            << p.x() << "," << p.y();
    // The border: two grey lines on each side, the darker above and to the
    // left.
    const QImage framed = preview.Picture1->outer()->grab().toImage();
    ASSERT_EQ(framed.size(), QSize(154, 94));
    for (const QPoint p : {QPoint(0, 40), QPoint(1, 40), QPoint(60, 0), QPoint(60, 1),
                           QPoint(152, 40), QPoint(153, 40), QPoint(60, 92), QPoint(60, 93)}) {
        const QRgb c = framed.pixel(p);
        EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << p.x() << "," << p.y();
    }
    EXPECT_NE(framed.pixel(0, 40), framed.pixel(1, 40)); // two lines, two shades
    EXPECT_LT(qGray(framed.pixel(0, 40)), qGray(framed.pixel(153, 40)));
    EXPECT_EQ(framed.pixel(2, 2) | 0xFF000000u, screen.pixel(10, 20)); // the picture inside
}

// The same gesture has two meanings. On the picture it hides the preview alone; on the window's
// own background it also ends the save tool, hiding the dialog and the selection window.
TEST_F(SaveDialog, DoubleClicksOnThePreview)
{
    liftAndType(QRect(10, 20, 150, 90), QString()).Command4->click();
    Form5 &preview = app::form5();
    preview.Timer1->tick();
    mouse(preview.Picture1, QEvent::MouseButtonDblClick, QPoint(20, 20), Qt::LeftButton,
          Qt::LeftButton);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(app::form1A().isVisible()); // nothing else ends

    // The first double click hid the preview, so it is shown again for the second.
    app::form3().Command4->click();
    EXPECT_TRUE(preview.isVisible());
    // The window's own background shows right of and below the picture.
    const QPoint background(preview.width() - 1, preview.height() - 1);
    // Makes sure the point is bare background. If a child covered it, a real double click there
    // would go to that child and not to the window.
    ASSERT_EQ(preview.childAt(background), nullptr);
    mouse(&preview, QEvent::MouseButtonDblClick, background, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(app::form1A().isVisible());
    EXPECT_FALSE(app::form3().isVisible());
}

} // namespace
