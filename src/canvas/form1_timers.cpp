// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/form1.h"

#include "app/forms.h"
#include "palette/form2.h"
#include "platform/pixels/rounding.h"
#include "platform/runtime/random.h"

// The bubble and spray timers.
//
// Timer2 is meant to tick every millisecond for the whole run. Its ticks do
// three things: keep the swatch on the pen colour, scatter random bubbles
// ("泡1", Option7) while that tool is held, and draw a fresh bubble centre and
// radius. The swatch follows the pen colour as it changes (showPenColour),
// the radius is drawn afresh where the bubbles at the pointer ("泡2",
// Option10) use it (newBubble), so the timer itself runs only while "泡1" is
// held with one button, and the program sleeps otherwise.
//
// Timer3 drops the spray ("スプレー", Option5) dots while a spray stroke is
// held.

using platform::floorToInt;
using platform::Random;

void Form1::Timer2_Timer()
{
    Form2 &palette = app::form2();
    palette.Picture1->setBackColor(ForeColor());
    const bool bubbles = palette.Option7->Value(); // random bubbles "泡1"
    if (bubbles && PressCount == 2)
        setFillStyle(FillSolid);
    newBubble();
    if (bubbles && PressCount == 1) {
        Circle(BubbleX, BubbleY, BubbleR, RandomColour());
        setFillStyle(FillTransparent);
    }
    if (bubbles && PressCount == 2)
        Circle(BubbleX, BubbleY, BubbleR, palette.CommonDialog1->Color);
}

void Form1::Timer3_Timer()
{
    // Two dots from the offsets drawn at the tick before, then new offsets.
    PSet(float(SprayX - SprayDX1), float(SprayY - SprayDY1));
    PSet(float(SprayX - SprayDX2), float(SprayY - SprayDY2));
    SprayDX1 = std::int16_t(floorToInt(350.0 * Random::next()));
    SprayDY1 = std::int16_t(floorToInt(350.0 * Random::next()));
    SprayDX2 = std::int16_t(floorToInt(350.0 * Random::next()));
    SprayDY2 = std::int16_t(floorToInt(350.0 * Random::next()));
}

void Form1::newBubble()
{
    BubbleX = std::int16_t(floorToInt(15000.0 * Random::next()));
    BubbleY = std::int16_t(floorToInt(15000.0 * Random::next()));
    BubbleR = std::int16_t(floorToInt(1000.0 * Random::next()));
}

void Form1::updateTimer2()
{
    const bool held = PressCount == 1 || PressCount == 2;
    // Random bubbles "泡1".
    Timer2->setEnabled(held && app::form2Exists() && app::form2().Option7->Value());
}

// Timer2 runs only while the random bubbles tool "泡1" is held with one
// button: checked again when a button goes down or up (the mouse handlers)
// and, from here on, whenever that tool on this palette is chosen or left.
void Form1::wakeTimer2WhenBubblesHeld(Form2 &palette)
{
    connect(palette.Option7, &QAbstractButton::toggled, this, &Form1::updateTimer2,
            Qt::UniqueConnection);
    updateTimer2(); // a rebuilt palette has "普通" selected
}

void Form1::showPenColour()
{
    if (app::form2Exists())
        app::form2().Picture1->setBackColor(ForeColor());
}
