// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette/form2.h"

#include "app/forms.h"
#include "platform/window_stack.h"
#include "selection/capture_screen.h"
#include "selection/form1a.h"

// The save tool: a fresh capture of the screen as it looks now, canvas
// strokes and palette included, shown in the selection window.
void Form2::Option13_Click()
{
    Form1A &selection = app::form1A();
    CaptureScreen({selection.picImage, selection.picView});
    if (Option13->Value()) { // "保存"
        // Shown without taking the focus: a window manager stacks a focused
        // screen-sized window above every other, the palette included.
        selection.show();
        selection.raise();
        platform::raiseTopmost();
    }
}
