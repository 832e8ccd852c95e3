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

    platform::OptionButton *Option1;  // 普通
    platform::OptionButton *Option2;  // 鎖線
    platform::OptionButton *Option3;  // 点線
    platform::OptionButton *Option4;  // 消しゴム
    platform::OptionButton *Option5;  // スプレー
    platform::OptionButton *Option6;  // 直線
    platform::OptionButton *Option7;  // 泡1
    platform::OptionButton *Option8;  // 多色線
    platform::OptionButton *Option9;  // 四角形
    platform::OptionButton *Option10; // 泡2
    platform::OptionButton *Option11; // グラデーション
    platform::OptionButton *Option12; // スポイト
    platform::OptionButton *Option13; // 保存
    platform::OptionButton *Option14; // 文字
    platform::PictureBox *Picture1;   // colour swatch
    platform::CommandButton *Command1; // 終了
    platform::CommandButton *Command2; // 色設定
    platform::CommandButton *Command3; // 削除
    platform::CommandButton *Command4; // 保存 (below the client area)
    platform::HScrollBar *HScroll1;   // line width
    platform::Label *Label1;          // 線の太さ
    platform::Label *Label2;          // the width
    platform::Timer *Timer1;          // hides the selection window
    platform::CommonDialog *CommonDialog1;

    std::int16_t LineWidth = 0;

    // Brings a parked palette back.
    void recall();

    // Handlers.
    void Form_DblClick();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option7_Click();
    void Option13_Click();
    void Option14_Click();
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
