// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/runtime/controls.h"

#include <QWidget>

// The text dialog "文字列の挿入": what is typed here is the caption of the
// canvas's floating label at once; "&Font" styles it. Always on top, and
// never modal, so the user can type, style and place the text in any order.
class Form4 : public QWidget
{
    Q_OBJECT

public:
    Form4();

    void Load();

    platform::TextBox *Text1;          // the label's text
    platform::Label *Label1;           // FontName
    platform::TextBox *Text2;          // the canvas's font name
    platform::CommandButton *Command2; // &Font
    platform::CommandButton *Command1; // &OK

    // Handlers.
    void Text1_Change();
    void Command2_Click();
    void Command1_Click();

private:
    void buildControls();
};
