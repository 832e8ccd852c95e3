// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/runtime/controls.h"
#include "platform/runtime/timer.h"

#include <QWidget>

// The preview window: no caption, it keeps fitting the picture it shows.
// A double-click on the picture hides it; one on the window's own
// background ends the program.
class Form5 : public QWidget
{
    Q_OBJECT

public:
    Form5();

    void Load();

    platform::PictureBox *Picture1; // the previewed picture
    platform::Timer *Timer1;        // fits the window to the picture

    // Handlers.
    void Timer1_Timer();
    void Picture1_DblClick();
    void Form_DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void wakeTimer1WhenSizesChange();
};
