// SPDX-License-Identifier: GPL-3.0-or-later
#include "selection/form1a.h"

#include "app/forms.h"
#include "platform/runtime/window_stack.h"
#include "save/form3.h"
#include "selection/module1.h"

void Form1A::picView_MouseDown(int button, int, float x, float y)
{
    Module1::TrackSelection(x, y, Module1::PhasePress, std::int16_t(button));
}

// With left and right held together the button is 1 + 2 = 3, which TrackSelection ignores, so the
// band or rectangle stays put.
void Form1A::picView_MouseMove(int button, int, float x, float y)
{
    Module1::TrackSelection(x, y, Module1::PhaseMove, std::int16_t(button));
}

// Every release opens the save dialog, whatever became of the rectangle.
void Form1A::picView_MouseUp(int button, int, float x, float y)
{
    // Runs first, so a left release that ends a band has set SelActive before the dialog comes
    // forward.
    Module1::TrackSelection(x, y, Module1::PhaseRelease, std::int16_t(button));
    platform::bringToFront(&app::form3());
}
