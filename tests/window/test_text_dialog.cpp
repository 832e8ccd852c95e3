// SPDX-License-Identifier: GPL-3.0-or-later
// The text dialog and the canvas label: typing fills the label, "&Font"
// styles it and sets the dialog colour, presses place it until "&OK", and the
// title-bar close rebuilds the dialog.

#include "support/fresh_program.h"

#include "platform/runtime/geometry.h"
#include "text/form4.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <optional>

using namespace testsupport;

namespace {

// Delivers pending deletions first, then everything else. A deleteLater() issued outside a running
// event loop is not carried out by processEvents() alone, so without the explicit DeferredDelete
// pass a closed dialog would still exist when the tests ask for it.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Keys as the keyboard sends them: each character is one press and release.
void type(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        // A line break goes out as the Return key carrying "\r". For other characters the
        // upper-cased code serves as the key, as 'b' gives 0x42, which is Qt::Key_B, while the
        // text sent keeps its own case. No modifier is set, even for capitals and '<'.
        const bool newline = c == QLatin1Char('\n');
        const int key = newline ? Qt::Key_Return : int(c.toUpper().unicode());
        const QString sent = newline ? QStringLiteral("\r") : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, sent);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, sent);
        QApplication::sendEvent(w, &release);
    }
}

// Pixels of the canvas window as it shows now (its label included) in an
// area from the label's top-left, that are not the frozen desktop.
int inkNearLabel()
{
    const QPoint at = canvas().Label1->pos();
    // Grabbing the canvas renders its child widgets too, so the label's text is in the picture.
    // Pixel (x, y) of the grab is canvas pixel at + (x, y), which is why the comparison adds the
    // label's position.
    const QImage shown = canvas().grab(QRect(at, QSize(240, 80))).toImage();
    int ink = 0;
    // Each differing pixel adds 1. The grabbed pixel's alpha byte is forced to 0xFF first, so
    // alpha left in the grab cannot count as ink.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ink += (shown.pixel(x, y) | 0xFF000000u) != desktopPixel(at.x() + x, at.y() + y);
    return ink;
}

// Opens the dialog through the palette's tool button and scripts the font chooser, so that no test
// waits on a real modal font dialog.
class TextDialog : public FreshProgram
{
protected:
    static Form4 &openDialog()
    {
        palette().Option14->click();
        settle();
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(app::form4Exists());
        return app::form4();
    }

    // Scripts the font chooser; records the flags it was shown with.
    void chooseFont(std::optional<platform::CommonDialog::FontChoice> answer)
    {
        // Only the font chooser is filled in here. An empty answer plays the user cancelling. The
        // answer is captured by value, so a temporary may be passed in, but the lambda also holds
        // this and must not run once the fixture is gone.
        platform::CommonDialog::Choosers c;
        c.font = [this, answer](const platform::CommonDialog::FontChoice &, int flags,
                                QWidget *) {
            fontFlags = flags;
            return answer;
        };
        platform::CommonDialog::setChoosers(c);
    }

    // Stays -1 until a chooser has run, so a check of the flags also proves that the button
    // reached the chooser.
    int fontFlags = -1;
};

TEST_F(TextDialog, OpensModelessOnTopWithItsDesignControls)
{
    EXPECT_FALSE(app::form4Exists());
    Form4 &dialog = openDialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("文字列の挿入"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    // Sizes are given in twips but a window has whole pixels, so each measurement may be off by up
    // to one pixel's worth of twips. At 15 twips per pixel, for example, 5280 by 1260 is 352 by 84
    // pixels.
    const double tpp = platform::screenTwipsPerPixel();
    EXPECT_NEAR(dialog.width() * tpp, 5280, tpp);
    EXPECT_NEAR(dialog.height() * tpp, 1260, tpp);

    struct Control
    {
        QWidget *widget;
        QString caption;
        double left, top, width, height; // height < 0: sized to its text
    };
    const Control controls[] = {
        {dialog.Text1, QStringLiteral("Text1"), 30, 75, 5205, 450},
        {dialog.Label1, QStringLiteral("FontName"), 75, 675, -1, -1},
        {dialog.Text2, canvas().font().family(), 885, 645, 2100, 270},
        {dialog.Command2, QStringLiteral("&Font"), 3225, 690, 900, 270},
        {dialog.Command1, QStringLiteral("&OK"), 4290, 675, 900, 270},
    };
    // The text is read by widget type. Whatever is neither a TextBox nor a Label is cast to
    // CommandButton unchecked, so a row with another kind of widget needs its own branch.
    for (const Control &c : controls) {
        SCOPED_TRACE(c.caption.toStdString());
        QString shown;
        if (auto *t = qobject_cast<platform::TextBox *>(c.widget))
            shown = t->Text();
        else if (auto *l = qobject_cast<platform::Label *>(c.widget))
            shown = l->Caption();
        else
            shown = static_cast<platform::CommandButton *>(c.widget)->text();
        EXPECT_EQ(shown, c.caption);
        EXPECT_NEAR(platform::left(c.widget), c.left, tpp);
        EXPECT_NEAR(platform::top(c.widget), c.top, tpp);
        // Label1's row has -1 here: its position is checked but not its size, which depends on the
        // font.
        if (c.height >= 0) {
            EXPECT_NEAR(platform::width(c.widget), c.width, tpp);
            EXPECT_NEAR(platform::height(c.widget), c.height, tpp);
        }
    }
    EXPECT_FALSE(canvas().font().family().isEmpty());
    EXPECT_TRUE(dialog.Text2->isReadOnly());
    EXPECT_FALSE(dialog.Text1->isReadOnly());
}

TEST_F(TextDialog, LabelStaysEmptyUntilTheFirstEdit)
{
    // Opening the dialog does not copy its initial "Text1" to the canvas. The first edit then
    // copies the whole text, not just the typed character, hence "Text1!".
    Form4 &dialog = openDialog();
    EXPECT_EQ(canvas().Label1->Caption(), QString());
    EXPECT_EQ(inkNearLabel(), 0);

    dialog.Text1->moveCursor(QTextCursor::End);
    type(dialog.Text1, QStringLiteral("!"));
    EXPECT_EQ(canvas().Label1->Caption(), QStringLiteral("Text1!"));
}

TEST_F(TextDialog, EveryEditShowsOnTheCanvasAtOnce)
{
    Form4 &dialog = openDialog();
    // The caret starts before the design text.
    type(dialog.Text1, QStringLiteral("Hi "));
    EXPECT_EQ(canvas().Label1->Caption(), QStringLiteral("Hi Text1"));
    EXPECT_GT(inkNearLabel(), 20);

    // With everything selected, the first typed character replaces the old text. The markup and
    // the ampersand must reach the label unchanged and be shown literally.
    dialog.Text1->selectAll();
    type(dialog.Text1, QStringLiteral("<b>x&y</b>"));
    EXPECT_EQ(canvas().Label1->Caption(), QStringLiteral("<b>x&y</b>"));
    EXPECT_EQ(canvas().Label1->text(), QStringLiteral("<b>x&y</b>"));
    EXPECT_EQ(canvas().Label1->textFormat(), Qt::PlainText);
    EXPECT_EQ(canvas().Label1->size(), canvas().Label1->sizeHint());
    const int oneLine = canvas().Label1->height();

    dialog.Text1->selectAll();
    type(dialog.Text1, QStringLiteral("ab\ncd\nef"));
    EXPECT_EQ(canvas().Label1->Caption(), QStringLiteral("ab\ncd\nef"));
    const int lineSpacing = canvas().Label1->fontMetrics().lineSpacing();
    // Three lines need two more line spacings than one, with 2 pixels of slack. If one line and
    // the spacing are both 16, the label must be at least 16 + 32 - 2 = 46 pixels high.
    EXPECT_GE(canvas().Label1->height(), oneLine + 2 * lineSpacing - 2);

    // Deleting the selection empties the box, and the label must follow to an empty caption that
    // leaves no pixel behind.
    dialog.Text1->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(dialog.Text1, &del);
    EXPECT_EQ(canvas().Label1->Caption(), QString());
    EXPECT_EQ(inkNearLabel(), 0);
}

TEST_F(TextDialog, FontChoiceStylesTheLabelAndSetsTheDialogColour)
{
    Form4 &dialog = openDialog();
    type(dialog.Text1, QStringLiteral("Big"));
    const QString canvasFont = dialog.Text2->Text();
    const int plainWidth = canvas().Label1->width();

    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSizeF(28.5);
    chosen.setBold(true);
    chosen.setItalic(true);
    // Colours here hold red in the lowest byte, so 0x000000FF must come out as QColor(255, 0, 0).
    // QRgb has red and blue the other way round.
    const platform::Colour red = 0x000000FFu;
    chooseFont(platform::CommonDialog::FontChoice{chosen, red});
    dialog.Command2->click();

    EXPECT_EQ(fontFlags, 259);
    platform::Label &label = *canvas().Label1;
    EXPECT_EQ(label.font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(label.font().bold());
    EXPECT_TRUE(label.font().italic());
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 28.5);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The chosen colour is also kept on the palette's CommonDialog1, where it outlives this one
    // use of the chooser.
    EXPECT_EQ(palette().CommonDialog1->Color, red);
    // The label grows with its font, and the canvas font name stays as read.
    EXPECT_GT(label.width(), plainWidth * 2);
    EXPECT_EQ(label.size(), label.sizeHint());
    EXPECT_EQ(dialog.Text2->Text(), canvasFont);

    // A later cancel keeps the last confirmed choice.
    chooseFont(std::nullopt);
    dialog.Command2->click();
    EXPECT_EQ(label.font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 28.5);
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(palette().CommonDialog1->Color, red);
}

TEST_F(TextDialog, CancelledFirstFontChoiceLeavesAUsableFont)
{
    Form4 &dialog = openDialog();
    type(dialog.Text1, QStringLiteral("Still here"));
    platform::Label &label = *canvas().Label1;
    // Copies, taken before the click, because label refers to the live widget and would show the
    // new state on both sides of the comparison.
    const QFont before = label.font();
    const QSize sizeBefore = label.size();

    chooseFont(std::nullopt);
    dialog.Command2->click();

    EXPECT_EQ(fontFlags, 259);
    EXPECT_FALSE(label.font().family().isEmpty());
    EXPECT_EQ(label.font().family(), before.family());
    EXPECT_GT(label.font().pointSizeF(), 0);
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), before.pointSizeF());
    EXPECT_EQ(label.size(), sizeBefore);
    // The dialog colour (black until chosen) is the label's colour.
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_GT(inkNearLabel(), 20);
}

TEST_F(TextDialog, OkSelectsThePlainPenAndHidesTheDialog)
{
    Form4 &dialog = openDialog();
    type(dialog.Text1, QStringLiteral("kept"));
    dialog.Command1->click();
    settle();

    EXPECT_TRUE(palette().Option1->Value());
    EXPECT_FALSE(palette().Option14->Value());
    EXPECT_FALSE(dialog.isVisible());
    // OK hides the dialog without destroying it, so the reference stays valid and the tool can
    // bring the same object back.
    ASSERT_TRUE(app::form4Exists());
    EXPECT_EQ(canvas().Label1->Caption(), QStringLiteral("keptText1"));

    // The text tool again: the same dialog, as it was left.
    palette().Option14->click();
    settle();
    EXPECT_EQ(&app::form4(), &dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Text1->Text(), QStringLiteral("keptText1"));
}

TEST_F(TextDialog, TitleBarCloseDestroysAndTheToolRebuildsIt)
{
    Form4 &dialog = openDialog();
    type(dialog.Text1, QStringLiteral("Note "));
    // Unlike OK, closing destroys the dialog once settle() has run the deferred deletion. The
    // reference dangles from then on, so the checks below go through app::form4() again.
    dialog.close();
    settle();

    EXPECT_FALSE(app::form4Exists());
    EXPECT_TRUE(palette().Option14->Value());
    EXPECT_EQ(canvas().Label1->Caption(), QStringLiteral("Note Text1"));

    // A click on the still-selected button runs its handler again.
    palette().Option14->click();
    settle();
    ASSERT_TRUE(app::form4Exists());
    Form4 &rebuilt = app::form4();
    EXPECT_TRUE(rebuilt.isVisible());
    EXPECT_EQ(rebuilt.Text1->Text(), QStringLiteral("Text1"));
    EXPECT_EQ(rebuilt.Text2->Text(), canvas().font().family());
    EXPECT_TRUE(rebuilt.windowFlags() & Qt::WindowStaysOnTopHint);
    // The rebuilt dialog starts with its design text again, but building it is no edit: the label
    // keeps what was typed before.
    EXPECT_EQ(canvas().Label1->Caption(), QStringLiteral("Note Text1"));
}

TEST_F(TextDialog, ToolHandlerDoesNothingWhileTheToolIsNotSelected)
{
    palette().Option14->setValue(false);
    // Called directly, since click() would select the button first and the handler would never see
    // it unselected.
    palette().Option14_Click();
    settle();
    EXPECT_FALSE(app::form4Exists());
}

} // namespace

namespace {

// Real pointer events at a canvas pixel, delivered to whatever widget lies
// there (the label, when the pointer is over it).
void sendPointer(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    // childAt() gives null where only the bare canvas lies, and the canvas then takes the event
    // itself. The target is looked up afresh for every event, so a move or release can reach
    // another widget than the press did.
    QWidget *target = canvas().childAt(at);
    if (!target)
        target = &canvas();
    const QPointF local = target->mapFrom(&canvas(), QPointF(at));
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void clickDragOnScreen(QPoint from, QPoint to)
{
    // The held buttons include the left one on the press and no longer on the release. A move
    // names no button of its own and only reports what is held.
    sendPointer(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendPointer(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendPointer(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

TEST_F(TextDialog, FontColourOutlinesTheNextLeftRectangle)
{
    Form4 &dialog = openDialog();
    const platform::Colour blue = 0x00FF0000u;
    chooseFont(platform::CommonDialog::FontChoice{QFont(QStringLiteral("DejaVu Sans")), blue});
    dialog.Command2->click();
    // If the desktop already had this colour here, the outline check below would pass with nothing
    // drawn.
    ASSERT_NE(desktopPixel(160, 100), pixelOf(blue));

    // The drag spans (100, 100) to (220, 160), so x = 160 and y = 130 are the middles of its
    // sides: two points lie on edges and (160, 130) is the centre.
    palette().Option9->setValue(true);
    drag(1, {{100, 100}, {220, 160}});
    EXPECT_EQ(shown(160, 100), pixelOf(blue)); // top edge
    EXPECT_EQ(shown(100, 130), pixelOf(blue)); // left edge
    EXPECT_EQ(shown(160, 130), frozen(160, 130)); // inside, not filled
}

TEST_F(TextDialog, PressesPlaceTheTextUntilOk)
{
    Form4 &dialog = openDialog();
    type(dialog.Text1, QStringLiteral("Placed "));
    press(1, 300, 250);
    release(1, 300, 250);
    EXPECT_EQ(canvas().Label1->pos(), QPoint(300, 250));
    EXPECT_GT(inkNearLabel(), 20);
    EXPECT_TRUE(changedPixels().empty()); // the text tool itself draws nothing
    EXPECT_TRUE(dialog.isVisible());

    // A style other than 0 is set beforehand, so that reading 0 after OK shows that OK reset it.
    // The colour set here must survive OK, as the stroke below is checked against it.
    canvas().setDrawStyle(5);
    canvas().setForeColor(0x000000FFu);
    dialog.Command1->click();
    EXPECT_EQ(canvas().DrawStyle(), 0);

    drag(1, {{500, 400}, {600, 420}});
    EXPECT_EQ(canvas().Label1->pos(), QPoint(300, 250));
    EXPECT_EQ(canvas().Label1->Caption(), QStringLiteral("Placed Text1"));
    // The label's own text is not counted here: the list was empty above while the label already
    // showed ink. The check for emptiness keeps the loop from passing without looking at a pixel.
    const std::vector<QPoint> ink = changedPixels();
    ASSERT_FALSE(ink.empty());
    for (const QPoint &p : ink)
        ASSERT_EQ(shownAt(p), pixelOf(0x000000FFu)) << p.x() << "," << p.y();
}

TEST_F(TextDialog, PressOnTheLabelItselfNeitherMovesNorDraws)
{
    Form4 &dialog = openDialog();
    type(dialog.Text1, QStringLiteral("A wide target"));
    press(1, 300, 250);
    release(1, 300, 250);
    const QRect label = canvas().Label1->geometry();
    const QPoint inside = label.center();
    // The rest of the test relies on this point hitting the label, as otherwise the events would
    // go to the canvas.
    ASSERT_EQ(canvas().childAt(inside), canvas().Label1);

    // With the text tool: a press on the canvas would move the label's
    // top-left to the pointer; on the label it stays put.
    clickDragOnScreen(inside, inside + QPoint(3, 1));
    EXPECT_EQ(canvas().Label1->geometry(), label);
    EXPECT_FALSE(canvas().PenDown);

    // With the plain pen: a stroke that starts on the label draws nothing.
    dialog.Command1->click();
    clickDragOnScreen(inside, inside + QPoint(4, 2));
    EXPECT_FALSE(canvas().PenDown);
    EXPECT_TRUE(changedPixels().empty());

    // The same stroke beside the label draws.
    const QPoint beside = label.bottomRight() + QPoint(20, 20);
    // Starting 20 pixels right of and below the label's corner, this stroke reaches the canvas. It
    // shows that the pen does draw, so the empty result above is due to the label.
    clickDragOnScreen(beside, beside + QPoint(30, 0));
    EXPECT_FALSE(changedPixels().empty());
}

} // namespace
