// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/runtime/common_dialog.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/timer.h"

#include <QWidget>

#include <cstdint>

// The tool palette "TORVELIN": the tool group, the line width, the colour
// swatch and the command buttons. Always on top of the other windows.
class Form2 : public QWidget
{
    Q_OBJECT

public:
    Form2();

    void Load();

    // The tool group: one option button per tool, the selected one is the
    // current tool. Six tools have a click handler here; the others only
    // change the current tool, and every tool's drawing is done by the
    // canvas (Form1), whose pointer handlers and timers read these buttons.
    platform::OptionButton *Option1;  // 普通: plain line; Option1_Click sets the solid
                                      // style, Form1::Form_MouseMove draws
    platform::OptionButton *Option2;  // 鎖線: dashed line; Option2_Click sets the dashed
                                      // style, Form1::Form_MouseDown and Form_MouseMove set
                                      // it again, Form_MouseMove draws
    platform::OptionButton *Option3;  // 点線: dotted line; Option3_Click sets the dotted
                                      // style, Form1::Form_MouseMove draws
    platform::OptionButton *Option4;  // 消しゴム: eraser; no click handler:
                                      // Form1::Form_MouseDown shows the eraser image,
                                      // Form_MouseMove moves it, Form_MouseUp hides it
    platform::OptionButton *Option5;  // スプレー: spray; no click handler:
                                      // Form1::Form_MouseDown starts Timer3, Form_MouseMove
                                      // moves the spray, Form1::Timer3_Timer drops the dots
    platform::OptionButton *Option6;  // 直線: straight line; no click handler:
                                      // Form1::Form_MouseUp
    platform::OptionButton *Option7;  // 泡1: random bubbles; Option7_Click draws the corner
                                      // circle, Form1::Timer2_Timer scatters the bubbles
    platform::OptionButton *Option8;  // 多色線: multicolour line; no click handler:
                                      // Form1::Form_MouseMove
    platform::OptionButton *Option9;  // 四角形: rectangle; no click handler:
                                      // Form1::Form_MouseUp
    platform::OptionButton *Option10; // 泡2: bubbles at the pointer; no click handler:
                                      // Form1::Form_MouseDown and Form_MouseMove
    platform::OptionButton *Option11; // グラデーション: gradient line; no click handler:
                                      // Form1::Form_MouseMove
    platform::OptionButton *Option12; // スポイト: eyedropper; no click handler:
                                      // Form1::Form_MouseDown picks, Form_MouseMove follows,
                                      // Form_MouseUp selects the plain line again
    platform::OptionButton *Option13; // 保存: save tool; Option13_Click (form2_save_tool.cpp)
    platform::OptionButton *Option14; // 文字: text tool; Option14_Click (form2_text_tool.cpp),
                                      // Form1::Form_MouseDown moves the text label
    platform::PictureBox *Picture1;   // colour swatch
    platform::CommandButton *Command1; // 終了: quit
    platform::CommandButton *Command2; // 色設定: colour chooser
    platform::CommandButton *Command3; // 削除: clear the canvas
    platform::CommandButton *Command4; // 保存: only says it is not finished yet (below
                                       // the client area)
    platform::HScrollBar *HScroll1;   // line width
    platform::Label *Label1;          // 線の太さ: "line width"
    platform::Label *Label2;          // the width
    platform::Timer *Timer1;          // hides the selection window
    platform::CommonDialog *CommonDialog1;

    std::int16_t LineWidth = 0;

    // Brings a parked palette back.
    void recall();

    // Handlers.
    void Form_DblClick();
    void Option1_Click();  // plain line "普通"
    void Option2_Click();  // dashed line "鎖線"
    void Option3_Click();  // dotted line "点線"
    void Option7_Click();  // random bubbles "泡1": the corner circle
    void Option13_Click(); // save tool "保存"
    void Option14_Click(); // text tool "文字"
    void HScroll1_Change();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Timer1_Timer();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void updateTimer1();
    void wakeTimer1WhenSelectionStrays();
};
