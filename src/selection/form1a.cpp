// SPDX-License-Identifier: GPL-3.0-or-later
#include "selection/form1a.h"

#include "platform/pixels/rounding.h"
#include "platform/runtime/window_stack.h"
#include "selection/capture_screen.h"

Form1A::Form1A()
    : platform::Surface(Unit::Pixels)
{
    setWindowTitle(QStringLiteral("選択範囲ツール"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Nothing here takes keys; left unfocused, the window stays below the
    // palette and the dialogs under a window manager.
    setAttribute(Qt::WA_ShowWithoutActivating);
    platform::coverScreen(this);

    picImage = new platform::PictureBox(this);
    picImage->setBackColor(platform::kSystemWindowBackground);
    picImage->setAutoRedraw(true);
    picImage->setAutoSize(true);
    picImage->setVisible(false);

    picSelect = new platform::PictureBox(this);
    picSelect->setBackColor(0x00FFFFFFu);
    picSelect->setAutoRedraw(true);
    // Design size 495 x 495 twips: 33 x 33 pixels at 96 dots per inch,
    // the device pixels of as many logical ones on a scaled screen (half
    // to even: 50 x 50 at 150 %).
    const int side = platform::roundHalfEven(495 / platform::screenTwipsPerPixel() * scale());
    picSelect->Move(0, 0, side, side);
    picSelect->setVisible(false);

    // The picture lies on the screen pixel for pixel: its border lies just
    // off the screen, its client origin is the screen's origin.
    picView = new platform::PictureBox(this);
    picView->setBorder(true);
    picView->setBackColor(0x00FFFFFFu);
    picView->setAutoRedraw(true);
    picView->setAutoSize(true);
    picView->placeClientAt(QPoint(0, 0));
    picView->setCursor(Qt::CrossCursor);
    // A move draws the rubber band or the lifted rectangle anew from the
    // working picture, where the pointer is now: of moves faster than the
    // display, only the last would ever be seen.
    picView->setCoalescesMoves(true);
    picView->onMouseDown = [this](int b, int s, float x, float y) { picView_MouseDown(b, s, x, y); };
    picView->onMouseMove = [this](int b, int s, float x, float y) { picView_MouseMove(b, s, x, y); };
    picView->onMouseUp = [this](int b, int s, float x, float y) { picView_MouseUp(b, s, x, y); };
    // The window covers the screen: shown straight from picView's picture,
    // it needs no second full-screen copy in a window buffer.
    presentDirectly();
}

void Form1A::Load()
{
    picView->setDrawStyle(platform::Surface::DrawDot);
    CaptureScreen({picImage, picView});
}

void Form1A::showEvent(QShowEvent *event)
{
    platform::coverScreen(this);
    platform::Surface::showEvent(event);
}

void Form1A::hideEvent(QHideEvent *event)
{
    // Hidden, the window shows nothing until the save tool shows it again,
    // and that captures afresh into picImage and picView first: their
    // pictures (two screens of memory) are given back meanwhile. Minimised
    // by a window manager, it keeps them.
    if (isHidden()) {
        picImage->releasePictures();
        picView->releasePictures();
    }
    platform::Surface::hideEvent(event);
}
