// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette/form2.h"

#include "app/forms.h"
#include "platform/runtime/window_stack.h"
#include "text/form4.h"

// The text tool: shows the text dialog beside the other windows, never
// modal. The first show creates the dialog; later ones show it again.
void Form2::Option14_Click()
{
    if (!Option14->Value()) // text tool "文字"
        return;
    platform::bringToFront(&app::form4());
}
