// SPDX-License-Identifier: GPL-3.0-or-later
// The palette's controls acting on the canvas: the tool group, the width
// rule, colour, clear, the hidden button, the swatch and the selection
// window's hiding rule.

#include "support/fresh_program.h"

#include "platform/pixels/colour.h"
#include "selection/capture_screen.h"

#include <QPointer>

using namespace testsupport;

// Sets the palette's controls by click or from code, then checks what the canvas, the selection
// window and the palette itself hold. Strokes go in through drag, press and release, and pixels
// come back through shown for the visible picture and frozen for the one under the strokes.
// Colours carry red in the low byte while pixels read as ARGB, so a pen of 0x000000FF is expected
// as 0xFFFF0000. Order matters in the clear and bubble tests: the first press on the canvas
// decides where later drawing goes and what a clear brings back.
class PaletteTools : public FreshProgram
{
protected:
    // Built anew on each call, since closing the palette destroys it and its successor has other
    // buttons; the pointers must not be kept across a close.
    std::vector<platform::OptionButton *> tools()
    {
        Form2 &p = palette();
        return {p.Option1, p.Option2, p.Option3,  p.Option4,  p.Option5,  p.Option6,  p.Option7,
                p.Option8, p.Option9, p.Option10, p.Option11, p.Option12, p.Option13, p.Option14};
    }
    // Counts rather than stopping at the first hit, so two buttons down at once and none at all
    // both show up. The width rule can leave 0.
    int selectedCount()
    {
        int n = 0;
        for (auto *b : tools())
            n += b->Value() ? 1 : 0;
        return n;
    }
};

TEST_F(PaletteTools, OneGroupOfPushButtonsThatStayPressed)
{
    EXPECT_TRUE(palette().Option1->Value());
    EXPECT_EQ(selectedCount(), 1);
    for (auto *b : tools())
        EXPECT_TRUE(b->isCheckable());
    // A user click selects and stays selected; a second click keeps it.
    palette().Option8->click();
    EXPECT_TRUE(palette().Option8->Value());
    EXPECT_FALSE(palette().Option1->Value());
    palette().Option8->click();
    EXPECT_TRUE(palette().Option8->Value());
    EXPECT_EQ(selectedCount(), 1);
}

TEST_F(PaletteTools, LineStyleButtonsSetTheCanvasStyleFromCodeAndClicks)
{
    // A pointer to member names the button; the object comes from palette() when the case runs.
    struct Case { platform::OptionButton *Form2::*button; int style; bool byClick; };
    // Each case picks a button that is not selected yet: Option1 is down at the start, so Option2
    // goes first.
    const Case cases[] = {{&Form2::Option2, 1, true}, {&Form2::Option1, 0, true},
                          {&Form2::Option3, 2, false}, {&Form2::Option1, 0, false}};
    for (const Case &c : cases) {
        // 5 is none of the expected styles 0, 1 and 2, so a handler that did not run leaves it
        // standing and the case fails.
        canvas().setDrawStyle(5);
        platform::OptionButton *b = palette().*(c.button);
        if (c.byClick)
            b->click();
        else
            b->setValue(true);
        EXPECT_EQ(canvas().DrawStyle(), c.style) << b->text().toStdString();
    }
    // Tools without a click handler leave the style alone.
    palette().Option8->setValue(true);
    EXPECT_EQ(canvas().DrawStyle(), 0);
}

TEST_F(PaletteTools, WidthAboveOneDisablesDashAndDotAndCanLeaveNoTool)
{
    // Selected first, so that disabling it must also release it: the count goes to 0, and the
    // group does not fall back on Option1.
    palette().Option2->setValue(true);
    palette().HScroll1->setValue(5);
    EXPECT_EQ(palette().LineWidth, 5);
    EXPECT_EQ(canvas().DrawWidth(), 5);
    EXPECT_EQ(palette().Label2->Caption(), QStringLiteral("5"));
    EXPECT_TRUE(palette().Option1->isEnabled());
    EXPECT_FALSE(palette().Option2->isEnabled());
    EXPECT_FALSE(palette().Option3->isEnabled());
    EXPECT_EQ(selectedCount(), 0);

    // With no tool a stroke draws nothing.
    drag(1, {{100, 100}, {150, 120}, {200, 140}});
    EXPECT_TRUE(changedPixels().empty());

    // Back to 1: dash and dot usable again, still nothing selected.
    palette().HScroll1->setValue(1);
    EXPECT_EQ(palette().Label2->Caption(), QStringLiteral("1"));
    EXPECT_EQ(canvas().DrawWidth(), 1);
    EXPECT_TRUE(palette().Option2->isEnabled());
    EXPECT_TRUE(palette().Option3->isEnabled());
    EXPECT_EQ(selectedCount(), 0);
}

TEST_F(PaletteTools, WidthRuleKeepsOtherToolsAndHonoursTheRange)
{
    palette().Option8->setValue(true);
    palette().HScroll1->setValue(100);
    EXPECT_TRUE(palette().Option8->Value());
    EXPECT_EQ(canvas().DrawWidth(), 100);
    // The bar holds its range: 500 ends at 100 and the 0 below at 1, and LineWidth follows the
    // value held, not the one asked for.
    palette().HScroll1->setValue(500);
    EXPECT_EQ(palette().LineWidth, 100);
    palette().HScroll1->setValue(0);
    EXPECT_EQ(palette().LineWidth, 1);
    EXPECT_EQ(palette().HScroll1->pageStep(), 3);
}

TEST_F(PaletteTools, ClearAfterTheFirstPressBringsBackTheFrozenDesktop)
{
    canvas().Label1->setCaption(QStringLiteral("メモ"));
    canvas().setForeColor(0x000000FFu);
    drag(1, {{100, 100}, {200, 100}, {200, 200}});
    // Without a visible stroke here, the empty result after the clear would prove nothing.
    ASSERT_FALSE(changedPixels().empty());
    palette().Command3->click();
    EXPECT_TRUE(changedPixels().empty());
    EXPECT_EQ(canvas().Label1->Caption(), QString());
    EXPECT_EQ(canvas().CurrentX(), 0);
    EXPECT_EQ(canvas().CurrentY(), 0);
    // After a press the clear leaves the frozen picture alone, so the block keeps its colour.
    EXPECT_EQ(frozen(450, 350), kBlockColour);
}

TEST_F(PaletteTools, ClearBeforeAnyPressTurnsTheCanvasWhiteForGood)
{
    // With no press made yet, the clear wipes the frozen picture itself, the block at (450, 350)
    // included.
    palette().Command3->click();
    EXPECT_EQ(frozen(450, 350), 0xFFFFFFFFu);
    EXPECT_EQ(shown(10, 700), 0xFFFFFFFFu);
    canvas().setForeColor(0x000000FFu);
    drag(1, {{100, 100}, {200, 100}});
    // This clear comes after a press and brings back the frozen picture, which is white by now;
    // the desktop does not return.
    palette().Command3->click();
    EXPECT_EQ(shown(150, 100), 0xFFFFFFFFu);
    EXPECT_EQ(shown(450, 350), 0xFFFFFFFFu);
}

TEST_F(PaletteTools, ColourChooserSetsThePenAndACancelRestoresTheDialogColour)
{
    // Captured by reference in the chooser, so the reset further down turns the next call into a
    // cancel without installing it again.
    std::optional<platform::Colour> answer = 0x00123456u;
    platform::CommonDialog::setChoosers(
        {[&](platform::Colour, QWidget *) { return answer; }, {}, {}});
    palette().Command2->click();
    EXPECT_EQ(canvas().ForeColor(), 0x00123456u);
    EXPECT_EQ(palette().CommonDialog1->Color, 0x00123456u);

    canvas().setForeColor(0x00ABCDEFu); // as an eyedropper pick would
    answer.reset();
    palette().Command2->click();
    EXPECT_EQ(canvas().ForeColor(), 0x00123456u);
}

TEST_F(PaletteTools, HiddenSaveButtonSaysItIsNotReady)
{
    // isVisibleTo asks whether the button would show along with the palette, so the palette need
    // not be on screen.
    EXPECT_TRUE(palette().Command4->isVisibleTo(&palette()));
    palette().Command4->click();
    // Asserted, because the lines below index the first entry.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("この機能はまだできていません。"));
    EXPECT_EQ(messageIcons[0], platform::MsgIcon::None);
}

TEST_F(PaletteTools, SwatchFollowsThePenColour)
{
    auto swatch = [] { return palette().Picture1->screenImage().pixel(3, 3) | 0xFF000000u; };
    EXPECT_EQ(palette().Picture1->BackColor(), canvas().ForeColor());
    EXPECT_EQ(swatch(), 0xFF000000u);
    canvas().setForeColor(0x0000FF00u);
    EXPECT_EQ(palette().Picture1->BackColor(), 0x0000FF00u);
    EXPECT_EQ(swatch(), 0xFF00FF00u);
    EXPECT_FALSE(palette().Picture1->pendingRepaint().isEmpty());
    // Setting the same colour again repaints nothing.
    palette().Picture1->clearPendingRepaint();
    palette().Picture1->setBackColor(0x0000FF00u);
    EXPECT_TRUE(palette().Picture1->pendingRepaint().isEmpty());
}

TEST_F(PaletteTools, SelectionWindowStaysOnlyWithTheSaveTool)
{
    Form1A &selection = app::form1A();
    selection.show();
    EXPECT_TRUE(palette().Timer1->Enabled());
    // The hiding comes from a later event and not from show itself, so events must run until it
    // has happened.
    EXPECT_TRUE(processEventsUntil([&] { return !selection.isVisible(); }));
    EXPECT_FALSE(palette().Timer1->Enabled()); // nothing left to do: no ticks

    palette().Option13->setValue(true);
    selection.show();
    // Gives a wrong hide time to happen before the window is checked.
    processEventsFor(20);
    EXPECT_TRUE(selection.isVisible());
    EXPECT_FALSE(palette().Timer1->Enabled());

    palette().Option4->setValue(true);
    EXPECT_TRUE(processEventsUntil([&] { return !selection.isVisible(); }));
}

TEST_F(PaletteTools, HiddenSelectionWindowGivesItsPicturesBackUntilTheNextCapture)
{
    using LineMode = platform::Surface::LineMode;
    Form1A &selection = app::form1A();
    palette().Option13->setValue(true);
    CaptureScreen({selection.picImage, selection.picView});
    selection.show();
    processEventsFor(20);
    // A frame on what the user sees, a hole in the working picture, and a
    // lifted rectangle.
    selection.picView->Line(10, 10, 40, 30, {}, LineMode::Box);
    selection.picImage->Line(50, 50, 60, 60, 0x000000FFu, LineMode::FilledBox);
    selection.picSelect->Move(0, 0, 8, 8);
    // Copies 8 by 8 pixels from (50, 50), inside the filled box, so the box must be drawn first.
    selection.picSelect->PaintPicture(selection.picImage->Image(), 0, 0, 8, 8, 50, 50, 8, 8);
    const QImage lifted = selection.picSelect->Image();

    selection.hide();
    EXPECT_FALSE(selection.picImage->holdsPicture());
    EXPECT_FALSE(selection.picView->holdsPicture());
    // The lifted rectangle is what the save dialog writes: it stays.
    EXPECT_EQ(selection.picSelect->Image(), lifted);

    // The save tool captures afresh before the window shows again: both
    // pictures are the screen, exactly.
    CaptureScreen({selection.picImage, selection.picView});
    selection.show();
    processEventsFor(20);
    const QImage desktop = desktopPicture();
    // QImage's comparison includes the format, hence the conversion. Equality over the whole
    // picture shows that neither the frame nor the filled box outlived the new capture.
    EXPECT_EQ(selection.picImage->Image().convertToFormat(QImage::Format_RGB32), desktop);
    EXPECT_EQ(selection.picView->Image().convertToFormat(QImage::Format_RGB32), desktop);
    EXPECT_TRUE(selection.picView->buffersConsistent());
}

TEST_F(PaletteTools, FirstBubbleButtonDrawsTheCornerCircle)
{
    canvas().setForeColor(0x000000FFu);
    // Before the first press the circle goes into the frozen picture.
    palette().Option7->setValue(true);
    const QImage withCircle = canvas().Image();
    // (6, 3) lies on the ring and (3, 3) inside it; the alpha is forced on so that only the colour
    // counts.
    EXPECT_EQ(withCircle.pixel(6, 3) | 0xFF000000u, 0xFFFF0000u);
    EXPECT_EQ(withCircle.pixel(3, 3) | 0xFF000000u, desktopPixel(3, 3)); // hollow

    // It survives a clear made after persistent mode went off.
    palette().Option1->setValue(true);
    drag(1, {{100, 100}, {150, 100}});
    palette().Command3->click();
    EXPECT_EQ(shown(6, 3), 0xFFFF0000u);

    // Selected again now, it is a screen-only stroke that a clear removes.
    canvas().setForeColor(0x0000FF00u);
    palette().Option7->setValue(true);
    // The green covers the red circle on the screen alone; the frozen picture keeps the red one,
    // which the clear uncovers.
    EXPECT_EQ(shown(6, 3), 0xFF00FF00u);
    EXPECT_EQ(frozen(6, 3), 0xFFFF0000u);
    palette().Command3->click();
    EXPECT_EQ(shown(6, 3), 0xFFFF0000u);
}

TEST_F(PaletteTools, RebuiltPaletteFollowsThePenAndStopsTheBubbles)
{
    palette().Option7->setValue(true);
    press(1, 400, 400);
    ASSERT_TRUE(canvas().Timer2->Enabled());
    // Changed before the close, so the new swatch has to take its colour from the canvas.
    canvas().setForeColor(0x00336699u);
    QPointer<Form2> old = &palette();
    palette().close(); // the title-bar close destroys it
    ASSERT_TRUE(processEventsUntil([&] { return !old && app::form2Exists(); }));
    EXPECT_TRUE(palette().Option1->Value());
    // The button is still held from the press above, so it is the rebuild that stopped the timer,
    // not a release.
    EXPECT_FALSE(canvas().Timer2->Enabled());
    EXPECT_EQ(palette().Picture1->BackColor(), 0x00336699u);
    canvas().setForeColor(0x00112233u);
    EXPECT_EQ(palette().Picture1->BackColor(), 0x00112233u);
    // Ends the press begun under the old palette, before a new one shows that the bubbles can
    // start again.
    release(1, 400, 400);
    palette().Option7->setValue(true);
    press(1, 400, 400);
    EXPECT_TRUE(canvas().Timer2->Enabled());
    release(1, 400, 400);
}
