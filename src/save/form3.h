// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/runtime/common_dialog.h"
#include "platform/runtime/controls.h"

#include <QWidget>

// The save dialog " 保存": saves the lifted rectangle as a BMP file at the
// typed or chosen path, previews it, or cancels. Never modal. Closing it with
// the title-bar button destroys it; the next reference builds it afresh with
// an empty path box.
class Form3 : public QWidget
{
    Q_OBJECT

public:
    Form3();

    void Load();

    platform::TextBox *Text1;          // the file path, kept between uses
    platform::CommandButton *Command1; // 参照
    platform::CommandButton *Command4; // プレビュー
    platform::CommandButton *Command3; // キャンセル
    platform::CommandButton *Command2; // 保存
    platform::PictureBox *Picture1;    // the picture saved or previewed
    platform::CommonDialog *CommonDialog1;

    // Handlers.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void endSaveTool();
};
