// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/controls.h"
#include "platform/surface.h"
#include "platform/timer.h"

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
    platform::PictureBox *Picture1; // the eraser image
    platform::Timer *Timer1;       // keeps the palette visible
    platform::Timer *Timer2;       // swatch and the first bubble tool
    platform::Timer *Timer3;       // spray dots while a spray stroke is held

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
    void Form_MouseDown(int button, int shift, float x, float y);
    void Form_MouseMove(int button, int shift, float x, float y);
    void Form_MouseUp(int button, int shift, float x, float y);
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    // Timer2 runs only while its tick can draw: "泡1" selected with one
    // button held. Called whenever the tool or PressCount changes.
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
