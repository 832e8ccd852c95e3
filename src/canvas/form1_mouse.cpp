// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/form1.h"

#include "app/forms.h"
#include "palette/form2.h"
#include "platform/pixels/rounding.h"
#include "platform/runtime/geometry.h"

// Pointer tools: press, move and release on the canvas. Every handler asks
// the palette which tool is selected at that moment; the canvas keeps no
// copy of it.

using platform::roundHalfEven;

void Form1::Form_MouseDown(int button, int, float x, float y)
{
    Form2 &palette = app::form2();
    if (palette.Option14->Value()) { // text tool "文字"
        // The text label's top-left jumps to the pointer.
        platform::setTop(Label1, y);
        platform::setLeft(Label1, x);
    }
    if (palette.Option12->Value()) { // eyedropper "スポイト"
        const std::int64_t picked = Point(x, y);
        if (picked >= 0)
            setForeColor(platform::Colour(picked));
        ++PickCount;
    }
    PenDown = true;
    setCurrentX(x);
    setCurrentY(y);
    setAutoRedraw(false);
    palette.show();
    StartX = roundHalfEven(x);
    StartY = roundHalfEven(y);
    if (palette.Option4->Value()) // eraser "消しゴム"
        Picture1->setVisible(true);
    if (palette.Option10->Value()) { // bubbles at the pointer "泡2"
        newBubble();
        Circle(x, y, BubbleR);
        setFillStyle(FillTransparent);
    }
    if (palette.Option2->Value()) // dashed line "鎖線"
        setDrawStyle(DrawDot);
    if (button == 1)
        ++PressCount;
    if (button == 2)
        PressCount = 2;
    if (palette.Option5->Value()) { // spray "スプレー"
        Timer3->setEnabled(true);
        SprayX = roundHalfEven(x);
        SprayY = roundHalfEven(y);
    }
    updateTimer2();
}

void Form1::Form_MouseMove(int button, int, float x, float y)
{
    if (PickCount == 1) {
        // The live pick: a point off the canvas has no colour and is skipped.
        const std::int64_t picked = Point(x, y);
        if (picked >= 0)
            setForeColor(platform::Colour(picked));
    }
    Form2 &palette = app::form2();
    palette.Picture1->setBackColor(ForeColor());
    if (!PenDown)
        return;
    if (palette.Option1->Value()) // plain line "普通"
        LineTo(x, y);
    if (palette.Option11->Value()) { // gradient line "グラデーション"
        // Red and blue follow x, green follows y; RGB keeps channels in range.
        const int xs = roundHalfEven(double(x) / 20);
        const int ys = roundHalfEven(double(y) / 20);
        LineTo(x, y, platform::RGB(xs, ys, xs));
    }
    if (palette.Option8->Value()) // multicolour line "多色線"
        LineTo(x, y, RandomColour());
    if (palette.Option4->Value()) { // eraser "消しゴム"
        // Moving the eraser repaints what it uncovers from the frozen picture.
        platform::setTop(Picture1, y);
        platform::setLeft(Picture1, x);
        setDrawStyle(DrawTransparent);
    }
    setAutoRedraw(false);
    if (palette.Option10->Value()) { // bubbles at the pointer "泡2"
        newBubble();
        Circle(x, y, BubbleR, RandomColour());
        if (button == 2)
            Circle(x, y, BubbleR);
    }
    if (palette.Option2->Value()) { // dashed line "鎖線"
        setDrawStyle(DrawDash);
        LineTo(x, y);
    }
    if (palette.Option3->Value()) { // dotted line "点線"
        setDrawStyle(DrawDot);
        LineTo(x, y);
    }
    if (palette.Option5->Value()) { // spray "スプレー"
        SprayX = roundHalfEven(x);
        SprayY = roundHalfEven(y);
    }
}

void Form1::Form_MouseUp(int button, int, float x, float y)
{
    PenDown = false;
    Form2 &palette = app::form2();
    if (palette.Option6->Value()) // straight line "直線"
        Line(float(StartX), float(StartY), x, y);
    Picture1->setVisible(false);
    if (palette.Option9->Value() && button == 2) // rectangle "四角形"
        Line(float(StartX), float(StartY), x, y, RandomColour(), LineMode::Box);
    if (palette.Option9->Value() && button == 1) // rectangle "四角形"
        Line(float(StartX), float(StartY), x, y, palette.CommonDialog1->Color, LineMode::Box);
    PressCount = 0;
    Timer3->setEnabled(false);
    if (palette.Option12->Value()) { // eyedropper "スポイト"
        palette.Option1->setValue(true); // back to the plain line "普通", style 0
        PickCount = 0;
    }
    updateTimer2();
}
