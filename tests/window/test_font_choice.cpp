// SPDX-License-Identifier: GPL-3.0-or-later
// "&Font" is one choice made in Qt's real font and colour dialogs: a cancel
// in either leaves font, size, style and colour as they were.

#include "support/fresh_program.h"

#include "text/form4.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QTimer>

using namespace testsupport;

namespace {

enum class Answer { Accept, Cancel };

// Answers the modal dialogs as they open, one answer each, in order; the
// font dialog first gets a new font, the colour dialog a new colour.
class Answerer
{
public:
    // Must exist before the click that opens the dialogs, because that click returns only once
    // they are closed. The 5 ms timer keeps firing in the event loop a modal dialog runs, and that
    // is where the answers are given.
    Answerer(std::vector<Answer> answers, QFont font, QColor colour)
        : answers_(std::move(answers)), font_(std::move(font)), colour_(colour)
    {
        timer_.setInterval(5);
        // The callback holds a bare pointer to this object. The timer is a member, so no tick can
        // come after the object is gone.
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start();
    }
    int shown = 0;
    int fontDialogs = 0;
    int colourDialogs = 0;

private:
    void step()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Ticks with no visible modal dialog do nothing. The comparison with the last dialog keeps
        // one dialog from using up two answers when a tick finds it still open.
        if (!dialog || dialog == last_ || !dialog->isVisible())
            return;
        last_ = dialog;
        ++shown;
        if (auto *f = qobject_cast<QFontDialog *>(dialog)) {
            ++fontDialogs;
            // Set even when the answer will be a cancel, so a cancelled dialog has a changed
            // selection that could leak into the result.
            f->setCurrentFont(font_);
        } else if (auto *c = qobject_cast<QColorDialog *>(dialog)) {
            ++colourDialogs;
            c->setCurrentColor(colour_);
        }
        // With the answers used up, a further dialog is cancelled instead of blocking the test,
        // and it still counts in the number shown.
        const Answer a = answers_.empty() ? Answer::Cancel : answers_.front();
        if (!answers_.empty())
            answers_.erase(answers_.begin());
        if (a == Answer::Accept)
            dialog->accept();
        else
            dialog->reject();
    }

    std::vector<Answer> answers_;
    QFont font_;
    QColor colour_;
    QTimer timer_;
    QDialog *last_ = nullptr;
};

} // namespace

class FontChoice : public FreshProgram
{
};

TEST_F(FontChoice, ACancelInEitherDialogCancelsTheWholeChoice)
{
    // Two families are needed: the first for the starting font, the second for the offered one.
    const QStringList families = QFontDatabase::families();
    ASSERT_GE(families.size(), 2);
    palette().Option14->click();
    Form4 &dialog = app::form4();
    platform::Label &label = *canvas().Label1;
    platform::CommonDialog &common = *palette().CommonDialog1;

    struct Case
    {
        const char *name;
        std::vector<Answer> answers;
        int dialogsShown;
        bool changes;
    };
    // A cancelled font dialog must end the choice, so one dialog is shown. With Accept then Cancel
    // the font is already confirmed when the colour is refused, yet nothing may change.
    const Case cases[] = {
        {"font cancelled", {Answer::Cancel}, 1, false},
        {"colour cancelled", {Answer::Accept, Answer::Cancel}, 2, false},
        {"both confirmed", {Answer::Accept, Answer::Accept}, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A known choice before, different from the one the dialogs offer.
        QFont before(families.at(0));
        before.setPointSizeF(11);
        label.setFont(before);
        label.setForeColor(0x00102030u);
        // The label and the common dialog start from the same choice, set anew for each case so
        // that no result carries over.
        common.FontName = before.family();
        common.FontSize = 11;
        common.FontBold = false;
        common.FontItalic = false;
        common.Color = 0x00102030u;
        // Read back from the label, so the check after a cancel needs no assumption about how the
        // number maps to a QColor.
        const QColor labelColour = label.palette().color(QPalette::WindowText);

        QFont offered(families.at(1));
        offered.setPointSize(20);
        offered.setBold(true);
        offered.setItalic(true);
        Answerer answerer(c.answers, offered, QColor(200, 10, 40));
        dialog.Command2->click();

        EXPECT_EQ(answerer.shown, c.dialogsShown);
        // Exactly one font dialog in each case, so a second dialog shown is not the font dialog
        // again.
        EXPECT_EQ(answerer.fontDialogs, 1);
        if (c.changes) {
            EXPECT_EQ(common.FontName, families.at(1));
            EXPECT_TRUE(common.FontBold);
            EXPECT_TRUE(common.FontItalic);
            EXPECT_EQ(common.FontSize, 20.0f);
            EXPECT_EQ(common.Color, platform::RGB(200, 10, 40));
            EXPECT_EQ(label.font().family(), families.at(1));
            EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(200, 10, 40));
        } else {
            EXPECT_EQ(common.FontName, before.family());
            EXPECT_FALSE(common.FontBold);
            EXPECT_FALSE(common.FontItalic);
            EXPECT_EQ(common.FontSize, 11.0f);
            EXPECT_EQ(common.Color, 0x00102030u);
            EXPECT_EQ(label.font().family(), before.family());
            EXPECT_FALSE(label.font().bold());
            EXPECT_EQ(label.font().pointSizeF(), 11.0);
            EXPECT_EQ(label.palette().color(QPalette::WindowText), labelColour);
        }
    }
}
