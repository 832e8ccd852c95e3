// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard, clipboard and drag input on the controls: text boxes that hold
// one line, Tab moving the focus, Enter pressing a focused button, and the
// scroll bar reporting a value only once it is set.

#include "support/fresh_program.h"

#include "save/form3.h"
#include "selection/form1a.h"
#include "text/form4.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

using namespace testsupport;

namespace {

void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class KeyboardControls : public FreshProgram
{
protected:
    Form3 &saveDialog()
    {
        palette().Option13->setValue(true);
        Form1A &selection = app::form1A();
        selection.picView_MouseDown(1, 0, 10, 10);
        selection.picView_MouseUp(1, 0, 40, 30);
        return app::form3();
    }
    Form4 &textDialog()
    {
        palette().Option14->click();
        return app::form4();
    }
};

// What reaches a box by pasting, dropping and setting from code, one line
// or several: the path box takes the text as it is or refuses it, never
// a part of it that would name another file.
TEST_F(KeyboardControls, OneLineBoxesTakeTextAsItIsOrNotAtAll)
{
    const QString before = QStringLiteral("before");
    struct Case
    {
        const char *name;
        QString input;
        QString oneLine;   // what the path box then holds
        QString multiLine; // what the text dialog's box holds
    };
    const Case cases[] = {
        {"plain", QStringLiteral("/tmp/a.bmp"), QStringLiteral("before/tmp/a.bmp"),
         QStringLiteral("/tmp/a.bmp")},
        {"trailing newline", QStringLiteral("/tmp/a.bmp\n"), QStringLiteral("before/tmp/a.bmp"),
         QStringLiteral("/tmp/a.bmp\n")},
        {"tabs", QStringLiteral("d/a\tb.bmp\t"), QStringLiteral("befored/a\tb.bmp\t"),
         QStringLiteral("d/a\tb.bmp\t")},
        {"two lines", QStringLiteral("first\r\nsecond"), before, QStringLiteral("first\nsecond")},
        {"paragraph separator", QStringLiteral("x") + QChar(0x2029) + QStringLiteral("y"), before,
         QStringLiteral("x\ny")},
    };
    Form3 &save = saveDialog();
    Form4 &text = textDialog();
    for (const Case &c : cases) {
        for (const bool drop : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (drop ? ", dropped" : ", pasted"));
            QMimeData data;
            data.setText(c.input);
            for (platform::TextBox *box : {save.Text1, text.Text1}) {
                box->setPlainText(box == save.Text1 ? before : QString());
                box->moveCursor(QTextCursor::End);
                if (drop) {
                    // A drop lands where the pointer is: past the end of the text.
                    const QPointF at(box->viewport()->width() - 2, 2);
                    QDropEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                                          Qt::NoModifier);
                    QApplication::sendEvent(box->viewport(), &enter);
                    QApplication::sendEvent(box->viewport(), &e);
                } else {
                    QApplication::clipboard()->setMimeData(new QMimeData);
                    QApplication::clipboard()->setText(c.input);
                    box->paste();
                }
            }
            EXPECT_EQ(save.Text1->Text(), c.oneLine);
            EXPECT_EQ(text.Text1->Text(), c.multiLine);
            // The label shows what the multi-line box holds.
            EXPECT_EQ(canvas().Label1->Caption(), c.multiLine);
        }
        // Set from code (the browse button's file name), the path box holds
        // the name alone, or keeps what it had.
        save.Text1->setPlainText(before);
        save.Text1->setText(c.input);
        EXPECT_EQ(save.Text1->Text(), c.oneLine == before ? before : c.oneLine.mid(before.size()))
            << c.name;
    }
}

TEST_F(KeyboardControls, TabMovesTheFocusInBothKindsOfBox)
{
    Form3 &save = saveDialog();
    Form4 &text = textDialog();
    struct Case
    {
        platform::TextBox *box;
        QWidget *window;
    };
    for (const Case &c : {Case{save.Text1, &save}, Case{text.Text1, &text}}) {
        SCOPED_TRACE(c.window->windowTitle().toStdString());
        c.box->setPlainText(QStringLiteral("abc"));
        c.box->moveCursor(QTextCursor::End);
        c.box->setFocus();
        ASSERT_EQ(c.window->focusWidget(), c.box);
        key(c.box, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        EXPECT_NE(c.window->focusWidget(), c.box);
        EXPECT_EQ(c.box->Text(), QStringLiteral("abc"));
        c.box->setFocus();
        key(c.box, Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
        EXPECT_NE(c.window->focusWidget(), c.box);
        EXPECT_EQ(c.box->Text(), QStringLiteral("abc"));
        // Ctrl+Tab neither types a tab.
        c.box->setFocus();
        key(c.box, Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t"));
        EXPECT_EQ(c.box->Text(), QStringLiteral("abc"));
    }
    // Return types nothing into the path box; it still breaks the text
    // dialog's lines.
    save.Text1->setFocus();
    key(save.Text1, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(save.Text1->Text(), QStringLiteral("abc"));
    text.Text1->setFocus();
    key(text.Text1, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(text.Text1->Text(), QStringLiteral("abc\n"));
}

// A focused button is pressed by Enter, Return and Space alike.
TEST_F(KeyboardControls, EnterPressesTheFocusedButton)
{
    for (const int k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(k);
        messages.clear();
        platform::CommandButton *hidden = palette().Command4;
        hidden->setFocus();
        if (k == Qt::Key_Space) {
            key(hidden, k, Qt::NoModifier, QStringLiteral(" "));
        } else {
            key(hidden, k, k == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier,
                QStringLiteral("\r"));
        }
        EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("この機能はまだできていません。")});

        // キャンセル in the save dialog, reached by keyboard.
        Form3 &save = saveDialog();
        ASSERT_TRUE(save.isVisible());
        save.Command3->setFocus();
        key(save.Command3, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ")
                                                                 : QStringLiteral("\r"));
        EXPECT_FALSE(save.isVisible());
        EXPECT_TRUE(palette().Option1->Value());
    }
    // A disabled button ignores Enter.
    messages.clear();
    palette().Command4->setEnabled(false);
    key(palette().Command4, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(messages.empty());
}

// Dragging the thumb reports the value only where the drag ends: passing
// widths above 1 on the way does not clear the dotted style.
TEST_F(KeyboardControls, ScrollBarChangesOnlyWhenTheDragEnds)
{
    Form2 &p = palette();
    p.show();
    platform::HScrollBar *bar = p.HScroll1;
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    ASSERT_TRUE(thumb.isValid());
    const QPoint grab = thumb.center();

    // Moves the held thumb a pixel at a time until it shows at least
    // `value` (a pixel is worth more than one value) or, going back, 1.
    auto dragTo = [&](int value) {
        const int step = value > 1 ? 1 : -1;
        for (int dx = 0; std::abs(dx) < bar->width(); dx += step) {
            const QPoint at = grab + QPoint(dx, 0);
            mouse(bar, QEvent::MouseMove, at, Qt::LeftButton);
            if (value > 1 ? bar->sliderPosition() >= value : bar->sliderPosition() == 1)
                return at;
        }
        ADD_FAILURE() << "the thumb never showed " << value;
        return grab;
    };

    for (platform::OptionButton *style : {p.Option3, p.Option2}) {
        SCOPED_TRACE(style->text().toStdString());
        style->setValue(true);
        ASSERT_EQ(canvas().DrawWidth(), 1);
        mouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        dragTo(5);
        EXPECT_TRUE(style->Value());
        EXPECT_TRUE(style->isEnabled());
        EXPECT_EQ(canvas().DrawWidth(), 1);
        EXPECT_EQ(p.Label2->Caption(), QStringLiteral("1"));
        const QPoint back = dragTo(1);
        mouse(bar, QEvent::MouseButtonRelease, back, Qt::NoButton);
        EXPECT_TRUE(style->Value()) << "the style was cleared during the drag";
        EXPECT_EQ(canvas().DrawStyle(), style == p.Option3 ? 2 : 1);
        EXPECT_EQ(bar->Value(), 1);
    }

    // A drag that ends above 1 sets the width once, with the width rule.
    int changes = 0;
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [&changes] { ++changes; });
    mouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    const QPoint end = dragTo(5);
    const int width = bar->sliderPosition();
    EXPECT_EQ(changes, 0);
    mouse(bar, QEvent::MouseButtonRelease, end, Qt::NoButton);
    EXPECT_EQ(changes, 1);
    EXPECT_GE(width, 5);
    EXPECT_EQ(bar->Value(), width);
    EXPECT_EQ(canvas().DrawWidth(), width);
    EXPECT_EQ(p.Label2->Caption(), QString::number(width));
    EXPECT_FALSE(p.Option2->Value());
    EXPECT_FALSE(p.Option3->isEnabled());
}
