// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette/form2.h"

#include "app/forms.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/window_stack.h"
#include "selection/capture_screen.h"
#include "selection/form1a.h"

// The save tool: a fresh capture of the screen as it looks now, canvas
// strokes and palette included, shown in the selection window.
void Form2::Option13_Click()
{
    Form1A &selection = app::form1A();
    const bool captured = CaptureScreen({selection.picImage, selection.picView});
    if (!captured && selection.isHidden()) {
        // Hidden, the window gave its pictures back (Form1A::hideEvent):
        // shown now, it would show a blank picture for the screen, and a
        // save would write that. Shown already, it keeps the last capture.
        platform::MsgBox(QStringLiteral("画面を取り込めませんでした。"), platform::MsgIcon::Critical);
        return;
    }
    if (Option13->Value()) { // save tool "保存"
        // Shown without taking the focus: a window manager stacks a focused
        // screen-sized window above every other, the palette included.
        selection.show();
        selection.raise();
        platform::raiseTopmost();
    }
}
