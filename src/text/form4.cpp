// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/form4.h"

#include "app/forms.h"
#include "canvas/form1.h"
#include "palette/form2.h"
#include "platform/pixels/rounding.h"
#include "platform/runtime/geometry.h"
#include "platform/runtime/window_stack.h"
#include "platform/surface/surface.h"

Form4::Form4()
    : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose); // the title-bar close destroys the dialog
    setWindowTitle(QStringLiteral("文字列の挿入"));
    // Only the size is set: the window system places the dialog as it places
    // any new window.
    resize(platform::roundHalfEven(5280 / platform::screenTwipsPerPixel()),
           platform::roundHalfEven(1260 / platform::screenTwipsPerPixel()));
    // The dialog's controls share the palette's caption font, which renders
    // Japanese text as well as Latin.
    setFont(platform::captionFont());
    buildControls();
}

void Form4::buildControls()
{
    Text1 = new platform::TextBox(QStringLiteral("Text1"), true, this);
    platform::place(Text1, 30, 75, 5205, 450);

    Label1 = new platform::Label(QStringLiteral("FontName"), this);
    platform::place(Label1, 75, 675, 780, 180);
    Label1->setAutoSize(true);

    Text2 = new platform::TextBox(QStringLiteral("13"), false, this);
    Text2->setLocked(true);
    platform::place(Text2, 885, 645, 2100, 270);

    Command2 = new platform::CommandButton(QStringLiteral("&Font"), this);
    platform::place(Command2, 3225, 690, 900, 270);
    Command1 = new platform::CommandButton(QStringLiteral("&OK"), this);
    platform::place(Command1, 4290, 675, 900, 270);

    // The text box is first in the tab order: typing goes there at once.
    Text1->setFocus();

    Text1->Change = [this] { Text1_Change(); };
    Command2->Click = [this] { Command2_Click(); };
    Command1->Click = [this] { Command1_Click(); };
}

void Form4::Load()
{
    Text2->setText(app::form1().font().family());
    platform::setTopmost(this);
}

void Form4::Text1_Change()
{
    app::form1().Label1->setCaption(Text1->Text());
}

void Form4::Command2_Click()
{
    platform::CommonDialog &dialog = *app::form2().CommonDialog1;
    platform::Label &label = *app::form1().Label1;
    dialog.Flags = platform::CommonDialog::kScreenFonts | platform::CommonDialog::kPrinterFonts
        | platform::CommonDialog::kFontEffects; // 259
    dialog.ShowFont();

    // Before the first confirmed choice the dialog holds no font at all; the
    // label then keeps its own face and size rather than an empty one.
    QFont font = label.font();
    if (!dialog.FontName.isEmpty())
        font.setFamily(dialog.FontName);
    font.setBold(dialog.FontBold);
    font.setItalic(dialog.FontItalic);
    if (dialog.FontSize > 0)
        font.setPointSizeF(dialog.FontSize);
    label.setFont(font);
    label.setForeColor(dialog.Color);
}

void Form4::Command1_Click()
{
    app::form2().Option1->setValue(true); // plain line "普通"
    hide();
}
