// SPDX-License-Identifier: GPL-3.0-or-later
#include "save/form3.h"

#include "app/forms.h"
#include "palette/form2.h"
#include "platform/pixels/bmp_writer.h"
#include "platform/runtime/geometry.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/off_thread.h"
#include "platform/runtime/window_stack.h"
#include "save/form5.h"
#include "selection/form1a.h"

#include <QCloseEvent>

Form3::Form3()
    : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose); // the title-bar close destroys the dialog
    setWindowTitle(QStringLiteral(" 保存"));
    setFont(platform::captionFont());
    platform::placeClientArea(this, 3420, 3810, 5115, 945);
    buildControls();
    // Seen above the full-screen selection window, with or without a
    // window manager; it stays where it is placed.
    platform::keepAboveOthers(this);
    platform::requestWindowFrame(this, platform::WindowFrame::Unmovable);
}

void Form3::buildControls()
{
    Text1 = new platform::TextBox(QString(), false, this);
    platform::place(Text1, 45, 210, 4125, 300);

    auto button = [this](const char *caption, double l, double t, double w, double h) {
        auto *b = new platform::CommandButton(QString::fromUtf8(caption), this);
        platform::place(b, l, t, w, h);
        return b;
    };
    Command1 = button("参照", 4200, 210, 885, 315);
    Command4 = button("プレビュー", 2010, 600, 1020, 285);
    Command3 = button("キャンセル", 3105, 600, 1020, 285);
    Command2 = button("保存", 4215, 600, 870, 285);

    // Below the client area: never seen, it only carries the picture.
    Picture1 = new platform::PictureBox(this);
    Picture1->setBorder(true);
    Picture1->setAutoSize(true);
    platform::place(Picture1, 570, 1890, 615, 510);

    CommonDialog1 = new platform::CommonDialog(this);

    Text1->setFocus();

    Command1->Click = [this] { Command1_Click(); };
    Command2->Click = [this] { Command2_Click(); };
    Command3->Click = [this] { Command3_Click(); };
    Command4->Click = [this] { Command4_Click(); };
}

void Form3::Load()
{
    CommonDialog1->Filter = QStringLiteral("bmp(*.bmp)|*.bmp|");
}

// 参照: a chooser that fails (a replaced one may throw) is skipped like a
// cancel; the path box then takes the chooser's file name, which a cancel or
// a failure leaves as it was.
void Form3::Command1_Click()
{
    try {
        CommonDialog1->ShowSave();
    } catch (...) {
    }
    Text1->setText(CommonDialog1->FileName);
}

// 保存: any failure leaves both windows open and the file system as it was.
void Form3::Command2_Click()
{
    Form1A &selection = app::form1A();
    const QImage lifted = selection.picSelect->Image();
    Picture1->setPicture(lifted);
    // A rectangle narrower than a pixel lifts no pixels at all: there is
    // nothing to save, and a blank picture must not be reported as saved.
    // A slow or network disk may take seconds: the screen stays alive.
    const QImage picture = Picture1->Image();
    const QString path = Text1->Text();
    if (lifted.isNull()
        || !platform::runOffThread([&picture, &path] { return platform::writeBmp(picture, path); })) {
        platform::MsgBox(QStringLiteral("ファイルが存在しません"), platform::MsgIcon::Critical);
        return;
    }
    platform::MsgBox(QStringLiteral("保存完了"));
    endSaveTool();
}

// キャンセル
void Form3::Command3_Click()
{
    endSaveTool();
}

// プレビュー
void Form3::Command4_Click()
{
    Picture1->setPicture(app::form1A().picSelect->Image());
    Form5 &preview = app::form5();
    preview.Picture1->setPicture(Picture1->Image());
    platform::bringToFront(&preview);
}

// Both windows close and the palette returns to the plain pen.
void Form3::endSaveTool()
{
    hide();
    app::form1A().hide();
    app::form2().Option1->setValue(true); // plain line "普通"
}

void Form3::closeEvent(QCloseEvent *event)
{
    event->accept();
}
