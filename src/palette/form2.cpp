// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette/form2.h"

#include "app/forms.h"
#include "canvas/form1.h"
#include "platform/runtime/geometry.h"
#include "platform/runtime/icons.h"
#include "platform/runtime/random.h"
#include "platform/runtime/window_stack.h"
#include "selection/capture_screen.h"
#include "selection/form1a.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Builds one tool button as a child of `parent`, which owns it, so the returned pointer is valid
// only while the palette lives. Position and size are in twips, 15 to a pixel: 465 x 255 gives 31
// x 17 pixels. The caption must be UTF-8.
platform::OptionButton *option(QWidget *parent, const char *caption, double l, double t,
                               double w, double h, platform::Colour back)
{
    auto *b = new platform::OptionButton(QString::fromUtf8(caption), parent);
    b->setFont(platform::captionFont());
    b->setBackColor(back);
    platform::place(b, l, t, w, h);
    return b;
}

// The push-button counterpart of option(), with the same units and ownership. The click handler is
// left unset; buildControls attaches it.
platform::CommandButton *command(QWidget *parent, const char *caption, double l, double t,
                                 double w, double h, platform::Colour back)
{
    auto *b = new platform::CommandButton(QString::fromUtf8(caption), parent);
    b->setFont(platform::captionFont());
    b->setBackColor(back);
    platform::place(b, l, t, w, h);
    return b;
}

} // namespace

// Sets up the frame and the controls only. What needs the other windows waits for Load, which runs
// once app::form2() can already return this palette.
Form2::Form2()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::CustomizeWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose); // the title-bar close destroys the palette
    setWindowTitle(QStringLiteral("TORVELIN"));
    setWindowIcon(platform::pngIcon(QStringLiteral(":/icons/torvelin.png")));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, platform::toQColor(0x00C0E0FFu));
    setPalette(p);
    platform::placeClientArea(this, 5340, 330, 6435, 600);
    // Freezes the size just set, 6435 x 600 twips or 429 x 40 pixels, so it has to follow
    // placeClientArea.
    setFixedSize(size());
    buildControls();
}

// Creates the controls first and attaches their handlers last, so that setting the scroll bar's
// range and value cannot call a handler while other controls are still missing.
void Form2::buildControls()
{
    Option14 = option(this, "文字", 5805, 15, 465, 255, 0x0080C0FFu); // text tool
    Option13 = option(this, "保存", 5745, 300, 465, 255, 0x00FFC0C0u); // save tool
    Option12 = option(this, "スポイト", 5145, 15, 675, 255, 0x00C0FFFFu); // eyedropper
    Option8 = option(this, "多色線", 5025, 300, 735, 255, 0x00C0E0FFu); // multicolour line
    Option10 = option(this, "泡2", 4725, 15, 435, 255, 0x00FFFFC0u); // bubbles at the pointer
    Option7 = option(this, "泡1", 4350, 15, 390, 255, 0x00C0C0FFu); // random bubbles
    Option11 = option(this, "グラデーション", 4065, 300, 960, 240, 0x00FF8080u); // gradient line
    // Replaces the font option() has just set: seven characters share 960 twips, 64 pixels.
    Option11->setFont(platform::captionFont(6));
    Option4 = option(this, "消しゴム", 3615, 15, 750, 255, 0x00FFFFFFu); // eraser
    Option5 = option(this, "スプレー", 3345, 300, 735, 240, 0x0080FFFFu); // spray
    Option9 = option(this, "四角形", 2700, 300, 660, 240, 0x00C0FFC0u); // rectangle
    Option3 = option(this, "点線", 3165, 15, 465, 255, 0x00FFC0FFu); // dotted line
    Option2 = option(this, "鎖線", 2715, 15, 465, 255, 0x00FFC0C0u); // dashed line
    Option1 = option(this, "普通", 2265, 15, 465, 255, 0x00C0FFC0u); // plain line
    Option6 = option(this, "直線", 2265, 300, 450, 240, 0x0080C0FFu); // straight line
    Option6->setForeColor(0x00000000u);

    Picture1 = new platform::PictureBox(this);
    Picture1->setBorder(true);
    platform::place(Picture1, 1890, 300, 195, 255);

    Command2 = command(this, "色設定", 1260, 300, 660, 240, 0x00FFFFC0u);
    Command3 = command(this, "削除", 780, 300, 495, 240, 0x00FFFFC0u);
    Command1 = command(this, "終了", 195, 300, 600, 240, 0x00FFFFC0u);
    Command4 = new platform::CommandButton(QStringLiteral("保存"), this);
    // Top 1230 lies below the 600-twip client area, so this button stays out of sight even after
    // Load makes it visible.
    platform::place(Command4, 870, 1230, 855, 285);
    Command4->setVisible(false);

    HScroll1 = new platform::HScrollBar(this);
    platform::place(HScroll1, 1035, 30, 1050, 240);
    HScroll1->setMinimum(1);
    HScroll1->setMaximum(100);
    HScroll1->setPageStep(3);
    HScroll1->setSingleStep(1);
    HScroll1->setValue(1);

    Label1 = new platform::Label(QStringLiteral("線の太さ"), this);
    Label1->setFont(platform::captionFont());
    Label1->setTransparent(true);
    platform::place(Label1, 60, 90, 615, 165);
    Label1->setAutoSize(true);
    Label2 = new platform::Label(QStringLiteral("15"), this);
    Label2->setFont(platform::captionFont());
    Label2->setTransparent(true);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::place(Label2, 750, 90, 255, 165);

    Timer1 = new platform::Timer(this, 1, false, [this] { Timer1_Timer(); });
    CommonDialog1 = new platform::CommonDialog(this);

    Option1->Click = [this] { Option1_Click(); };
    Option2->Click = [this] { Option2_Click(); };
    Option3->Click = [this] { Option3_Click(); };
    Option7->Click = [this] { Option7_Click(); };
    Option13->Click = [this] { Option13_Click(); };
    Option14->Click = [this] { Option14_Click(); };
    HScroll1->Change = [this] { HScroll1_Change(); };
    Command1->Click = [this] { Command1_Click(); };
    Command2->Click = [this] { Command2_Click(); };
    Command3->Click = [this] { Command3_Click(); };
    Command4->Click = [this] { Command4_Click(); };
}

// Runs for every new palette, at start-up and again after a close, so it also resets the tool and
// the line width. During start-up it is called from inside Form1::Load; app::form1() then returns
// the canvas under construction.
void Form2::Load()
{
    Form1A &selection = app::form1A(); // creates the selection window first
    // Taken before show(), so the palette is not in the picture. At start-up showCanvas fetches
    // this same grab for the frozen desktop.
    CaptureScreen({selection.picImage});
    // While the program starts, the canvas hides the palette again as soon
    // as this returns, and brings it up once the desktop is frozen. The
    // window stays off the screen meanwhile: mapped, withdrawn and mapped
    // again within milliseconds, a window manager can leave it withdrawn.
    if (!app::form1().isVisible())
        setAttribute(Qt::WA_DontShowOnScreen, true);
    show();
    setVisible(true);
    // The scroll bar starts at 1, so a rebuilt palette puts the canvas's pen back to width 1. Its
    // range of 1 to 100 fits the 16-bit field.
    LineWidth = std::int16_t(HScroll1->Value());
    app::form1().setDrawWidth(LineWidth);
    Label2->setCaption(QString::number(LineWidth));
    Option1->setValue(true); // plain line "普通"
    Command4->setVisible(true);
    platform::Random::seedFromClock();
    Command1->setBackColor(0x00C0C0FFu);
    platform::setTopmost(this);
    Form1 &canvas = app::form1();
    // The canvas reports only changes of colour, and only to an existing palette, so a new swatch
    // must fetch the current one.
    Picture1->setBackColor(canvas.ForeColor()); // the swatch shows the pen colour
    wakeTimer1WhenSelectionStrays();
    // The connection ends with the old palette's Option7, so each new palette has to be hooked up
    // again.
    canvas.wakeTimer2WhenBubblesHeld(*this);
}

void Form2::recall()
{
    platform::restore(this);
}

// Persistent mode goes off as well, so a canvas activation that follows finds AutoRedraw off and
// copies no new picture of the desktop.
void Form2::Form_DblClick()
{
    platform::minimise(this);
    app::form1().setAutoRedraw(false);
}

void Form2::Command1_Click()
{
    app::End();
}

void Form2::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt hands a double-click that a child ignores on to its parent. Only one on the bare
    // background, with no child under it, minimises the palette.
    if (childAt(event->position().toPoint()) == nullptr)
        Form_DblClick();
    QWidget::mouseDoubleClickEvent(event);
}

// Accepting lets WA_DeleteOnClose destroy the palette. Its destroyed signal starts the canvas's
// Timer1, whose next tick builds a new one through app::form2().
void Form2::closeEvent(QCloseEvent *event)
{
    event->accept();
}
