// SPDX-License-Identifier: GPL-3.0-or-later
// The colour, font and save choosers: values stay between uses, and a
// cancelled chooser leaves them as they were.

#include "platform/runtime/common_dialog.h"

#include <QFileDialog>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>

using platform::CommonDialog;

namespace {

// Scripted answers, taken in order; an empty optional is a cancel. Each
// chooser records what it was shown.
struct Script
{
    // Every Show call takes one answer from the front, so a test must queue at least as many as it
    // makes calls: front() on an empty deque is undefined.
    std::deque<std::optional<platform::Colour>> colours;
    std::deque<std::optional<CommonDialog::FontChoice>> fonts;
    std::deque<std::optional<QString>> files;
    std::vector<platform::Colour> colourShown;
    std::vector<CommonDialog::FontChoice> fontShown;
    std::vector<int> flagsShown;
    std::vector<std::pair<QString, QString>> fileShown; // name, filter

    // The choosers hold a pointer to this Script, so it must neither move nor be destroyed while
    // they are installed.
    void install()
    {
        CommonDialog::setChoosers(
            {[this](platform::Colour initial, QWidget *) {
                 // What was offered is recorded before the answer is taken, so cancelled calls
                 // leave a record too.
                 colourShown.push_back(initial);
                 auto a = colours.front();
                 colours.pop_front();
                 return a;
             },
             [this](const CommonDialog::FontChoice &initial, int flags, QWidget *) {
                 fontShown.push_back(initial);
                 flagsShown.push_back(flags);
                 auto a = fonts.front();
                 fonts.pop_front();
                 return a;
             },
             [this](const QString &name, const QString &filter, QWidget *) {
                 fileShown.push_back({name, filter});
                 auto a = files.front();
                 files.pop_front();
                 return a;
             }});
    }
};

CommonDialog::FontChoice font(const QString &family, double size, bool bold, bool italic,
                              platform::Colour colour)
{
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    return {f, colour};
}

class CommonDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { script.install(); }
    // Runs before the fixture's members are destroyed, so no chooser is left pointing at a dead
    // script.
    void TearDown() override { CommonDialog::resetChoosers(); }

    // Declared before the dialog that is given its address, and so destroyed after it.
    QWidget owner;
    CommonDialog dialog{&owner};
    Script script;
};

} // namespace

TEST_F(CommonDialogTest, StartsBlackWithNoFileName)
{
    EXPECT_EQ(dialog.Color, 0u);
    EXPECT_TRUE(dialog.FileName.isEmpty());
    EXPECT_EQ(dialog.Flags, 0);
}

TEST_F(CommonDialogTest, ColourIsKeptOnCancelAndShownNextTime)
{
    // Choose, cancel, choose: the colour goes 0, 0x123456, 0x123456, 0x00FF00.
    script.colours = {0x123456u, std::nullopt, 0x00FF00u};
    dialog.ShowColor();
    EXPECT_EQ(dialog.Color, 0x123456u);
    dialog.ShowColor();
    EXPECT_EQ(dialog.Color, 0x123456u);
    dialog.ShowColor();
    EXPECT_EQ(dialog.Color, 0x00FF00u);
    // The third entry is 0x123456 again, because the cancel before it changed nothing; the last
    // choice is never offered, as no call follows it.
    EXPECT_EQ(script.colourShown, (std::vector<platform::Colour>{0, 0x123456u, 0x123456u}));
}

TEST_F(CommonDialogTest, FontWithEffectsSetsFontAndColour)
{
    script.fonts = {font(QStringLiteral("Noto Sans CJK JP"), 14, true, false, 0x0000FFu)};
    // With 259 the chosen colour is taken over along with the font; with 3, in the test further
    // down, only the font is.
    dialog.Flags = 259;
    dialog.ShowFont();
    EXPECT_EQ(dialog.FontName, QStringLiteral("Noto Sans CJK JP"));
    EXPECT_EQ(dialog.FontSize, 14.f);
    EXPECT_TRUE(dialog.FontBold);
    EXPECT_FALSE(dialog.FontItalic);
    EXPECT_EQ(dialog.Color, 0x0000FFu);
    EXPECT_EQ(script.flagsShown, std::vector<int>{259});
    // The colour chooser afterwards leaves the flags as the font choice set them.
    script.colours = {std::nullopt};
    dialog.ShowColor();
    EXPECT_EQ(dialog.Flags, 259);
    EXPECT_EQ(dialog.Color, 0x0000FFu);
}

TEST_F(CommonDialogTest, FontIsKeptOnCancelAndShownNextTime)
{
    // The second cancel is for the third ShowFont, at the end of the test.
    script.fonts = {font(QStringLiteral("Serif"), 20, false, true, 0x00FF00u), std::nullopt,
                    std::nullopt};
    dialog.Flags = 259;
    dialog.ShowFont();
    dialog.ShowFont();
    EXPECT_EQ(dialog.FontName, QStringLiteral("Serif"));
    EXPECT_EQ(dialog.FontSize, 20.f);
    EXPECT_TRUE(dialog.FontItalic);
    EXPECT_EQ(dialog.Color, 0x00FF00u);
    // An assertion that stops the test, since entry 1 is read next.
    ASSERT_EQ(script.fontShown.size(), 2u);
    // The chooser is given a font rebuilt from the dialog's values, so family, size and slant are
    // each checked on the way back in.
    EXPECT_EQ(script.fontShown[1].font.family(), QStringLiteral("Serif"));
    EXPECT_EQ(script.fontShown[1].font.pointSizeF(), 20.0);
    EXPECT_TRUE(script.fontShown[1].font.italic());
    EXPECT_EQ(script.fontShown[1].colour, 0x00FF00u);
    // The colour chosen elsewhere is what the font chooser offers.
    script.colours = {0x0A0B0Cu};
    // ShowColor and ShowFont share the one Color field, so a colour picked here replaces the
    // 0x00FF00 that came with the font.
    dialog.ShowColor();
    dialog.ShowFont();
    EXPECT_EQ(script.fontShown[2].colour, 0x0A0B0Cu);
}

TEST_F(CommonDialogTest, WithoutEffectsTheColourStays)
{
    script.fonts = {font(QStringLiteral("Serif"), 9, false, false, 0x00FF00u)};
    // Differs both from the starting black and from the 0x00FF00 the chooser returns, so a reset
    // and an unwanted takeover would each be noticed.
    dialog.Color = 0x111111u;
    dialog.Flags = 3;
    dialog.ShowFont();
    EXPECT_EQ(dialog.Color, 0x111111u);
    EXPECT_EQ(dialog.FontName, QStringLiteral("Serif"));
}

TEST_F(CommonDialogTest, FileNameIsKeptOnCancelAndShownNextTime)
{
    dialog.Filter = QStringLiteral("bmp(*.bmp)|*.bmp|");
    script.files = {QStringLiteral("/tmp/えんぴつ.bmp"), std::nullopt};
    dialog.ShowSave();
    dialog.ShowSave();
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/えんぴつ.bmp"));
    ASSERT_EQ(script.fileShown.size(), 2u);
    EXPECT_EQ(script.fileShown[1].first, QStringLiteral("/tmp/えんぴつ.bmp"));
    // The chooser receives the filter as the program wrote it, bars included, not the form
    // qtFilter makes of it.
    EXPECT_EQ(script.fileShown[1].second, dialog.Filter);
}

// A filter in the program's form, label and patterns separated by bars, and the text Qt should be
// given for it.
struct FilterCase
{
    const char *filter;
    const char *qt;
};

class CommonDialogFilterTest : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(CommonDialogFilterTest, FilterBecomesQtsForm)
{
    // Both sides are decoded as UTF-8 because some labels are Japanese.
    EXPECT_EQ(CommonDialog::qtFilter(QString::fromUtf8(GetParam().filter)),
              QString::fromUtf8(GetParam().qt));
}

// The closing bar is optional. A label that already ends in its pattern is kept as it is, while
// "Bitmap" gains " (*.bmp)"; semicolons between patterns become spaces, and pairs are joined with
// ";;". A lone bar gives nothing, like an empty filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonDialogFilterTest,
    ::testing::Values(FilterCase{"bmp(*.bmp)|*.bmp|", "bmp(*.bmp)"},
                      FilterCase{"bmp(*.bmp)|*.bmp", "bmp(*.bmp)"},
                      FilterCase{"Bitmap|*.bmp|", "Bitmap (*.bmp)"},
                      FilterCase{"画像|*.bmp;*.dib|すべて|*.*|", "画像 (*.bmp *.dib);;すべて (*.*)"},
                      FilterCase{"", ""}, FilterCase{"|", ""}));

// Qt takes the program's filter as one name filter, whose patterns are those
// in its last parentheses.
TEST(CommonDialogFilter, QtFileDialogTakesItAsOneFilter)
{
    // The dialog is only built and asked for its filters, never shown, so the test waits for no
    // user.
    QFileDialog dialog(nullptr, QString(), QString(),
                       CommonDialog::qtFilter(QStringLiteral("bmp(*.bmp)|*.bmp|")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("bmp(*.bmp)")});
}
