// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/runtime/controls.h"
#include "platform/runtime/timer.h"
#include "platform/surface/surface.h"

#include <QImage>

#include <cstdint>

class Form2;

// The canvas: a borderless window over the whole screen that shows the
// desktop as it was at start-up, and that the pointer tools draw on.
// Unit: twips.
class Form1 : public platform::Surface
{
    Q_OBJECT

public:
    Form1();

    void Load();
    // Start-up: shown over the whole screen; the first activation freezes
    // the desktop into the persistent image.
    void showCanvas();

    // Controls.
    platform::Label *Label1;       // the floating text label
    platform::PictureBox *Picture1; // the eraser image ("消しゴム", Option4)
    platform::Timer *Timer1;       // keeps the palette visible
    platform::Timer *Timer2;       // swatch and random bubbles ("泡1", Option7)
    platform::Timer *Timer3;       // spray ("スプレー", Option5) dots while a stroke is held

    // Window variables, in their declared order. Positions are 32-bit so
    // that screens wider than 2184 pixels (32767 twips) cannot overflow them.
    std::int16_t PickCount = 0;
    std::int16_t PressCount = 0;
    std::int16_t BubbleX = 0;
    std::int16_t BubbleY = 0;
    std::int16_t BubbleR = 0;
    std::int32_t StartX = 0;
    std::int32_t StartY = 0;
    std::int16_t SprayDX1 = 0;
    std::int16_t SprayDX2 = 0;
    std::int16_t SprayDY2 = 0;
    std::int16_t SprayDY1 = 0;
    std::int32_t SprayX = 0;
    std::int32_t SprayY = 0;
    bool PenDown = false;

    // A colour from three successive draws of the random generator.
    static platform::Colour RandomColour();

    // Handlers.
    void Form_Activate();
    void Form_DblClick();
    // The pointer tools (form1_mouse.cpp), by the palette's option buttons
    // (Form2::OptionN) they read.
    // Press: text tool (Option14) moves the text label, eyedropper
    // (Option12) picks, eraser (Option4) shows its image, bubbles at the
    // pointer (Option10), dashed line (Option2), spray (Option5) starts.
    void Form_MouseDown(int button, int shift, float x, float y);
    // Move: plain line (Option1), gradient line (Option11), multicolour line
    // (Option8), eraser (Option4) moves its image, bubbles at the pointer
    // (Option10), dashed line (Option2), dotted line (Option3), spray
    // (Option5) follows; the eyedropper's live pick.
    void Form_MouseMove(int button, int shift, float x, float y);
    // Release: straight line (Option6), rectangle (Option9), eyedropper
    // (Option12) selects the plain line again; the eraser image hides.
    void Form_MouseUp(int button, int shift, float x, float y);
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    // Timer2 runs only while its tick can draw: random bubbles ("泡1") selected
    // with one button held. Called whenever the tool or PressCount changes.
    void updateTimer2();
    void wakeTimer2WhenBubblesHeld(Form2 &palette);

protected:
    void MouseDown(int button, int shift, float x, float y) override;
    void MouseMove(int button, int shift, float x, float y) override;
    void MouseUp(int button, int shift, float x, float y) override;
    void DblClick() override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The canvas becomes the program's active window: Form_Activate runs
    // unless it was already.
    void activate();
    void wakeTimer1WhenPaletteHides();
    void startTimer1();
    void newBubble();
    void showPenColour();

    bool active_ = false; // the canvas is the program's active window
    bool paletteTaken_ = false; // someone else took the palette off the screen
    QImage startPicture_; // the desktop at start-up, until the first activation copies it
};
