// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette/form2.h"

#include "app/forms.h"
#include "canvas/form1.h"
#include "platform/backend/event_watch.h"
#include "platform/runtime/message_box.h"
#include "selection/form1a.h"

#include <QEvent>

// The tool group, line width, colour, clear and the selection window's
// hiding rule.

void Form2::Option1_Click()
{
    if (Option1->Value()) // plain line "普通"
        app::form1().setDrawStyle(Form1::DrawSolid);
}

void Form2::Option2_Click()
{
    if (Option2->Value()) // dashed line "鎖線"
        app::form1().setDrawStyle(Form1::DrawDash);
}

void Form2::Option3_Click()
{
    if (Option3->Value()) // dotted line "点線"
        app::form1().setDrawStyle(Form1::DrawDot);
}

void Form2::Option7_Click()
{
    // A small circle in the canvas's top-left corner, in the pen colour.
    if (Option7->Value()) // random bubbles "泡1"
        app::form1().Circle(50, 50, 50);
}

void Form2::HScroll1_Change()
{
    LineWidth = std::int16_t(HScroll1->Value());
    app::form1().setDrawWidth(LineWidth);
    Label2->setCaption(QString::number(LineWidth));
    if (HScroll1->Value() == 1) {
        Option1->setEnabled(true);
        Option2->setEnabled(true);
        Option3->setEnabled(true);
    } else {
        // Dashes and dots show only at width 1.
        Option1->setEnabled(true);
        Option2->setEnabled(false);
        Option2->setValue(false); // dashed line "鎖線"
        Option3->setEnabled(false);
        Option3->setValue(false); // dotted line "点線"
    }
}

void Form2::Command2_Click()
{
    // A cancelled chooser leaves Color as it was, which still becomes the pen.
    CommonDialog1->ShowColor();
    app::form1().setForeColor(CommonDialog1->Color);
}

void Form2::Command3_Click()
{
    Form1 &canvas = app::form1();
    canvas.Label1->setCaption(QString());
    canvas.Cls();
}

void Form2::Command4_Click()
{
    platform::MsgBox(QStringLiteral("この機能はまだできていません。"));
}

void Form2::Timer1_Timer()
{
    if (!Option13->Value()) // save tool "保存"
        app::form1A().setVisible(false);
    updateTimer1();
}

// The selection window may only stay up while the save tool is selected.
// Timer1 ticks only while it is up without it, which is the only time a tick
// has anything to do: choosing another tool, or showing the window without
// the save tool, starts it, and its first tick hides the window.
void Form2::updateTimer1()
{
    const bool strayWindow = app::form1A().isVisible() && !Option13->Value(); // save tool "保存"
    Timer1->setEnabled(strayWindow);
}

void Form2::wakeTimer1WhenSelectionStrays()
{
    connect(Option13, &QAbstractButton::toggled, this, &Form2::updateTimer1, Qt::UniqueConnection);
    platform::onEvents(
        &app::form1A(), {QEvent::Show, QEvent::Hide}, this, [this](QEvent *) { updateTimer1(); },
        "palette.selectionShown");
    updateTimer1();
}
