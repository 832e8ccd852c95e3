// SPDX-License-Identifier: GPL-3.0-or-later
#include "save/form5.h"

#include "app/forms.h"
#include "platform/backend/event_watch.h"
#include "platform/runtime/geometry.h"
#include "platform/runtime/window_stack.h"

#include <QMouseEvent>

Form5::Form5()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint)
{
    platform::placeClientArea(this, 60, 60, 9615, 7020);

    Picture1 = new platform::PictureBox(this);
    // Placed so that its left border and its top rows lie outside the
    // window's client area.
    Picture1->setBorder(true);
    Picture1->setAutoSize(true);
    platform::setLeft(Picture1, -30);
    platform::setTop(Picture1, -165);
    Picture1->onDblClick = [this] { Picture1_DblClick(); };

    Timer1 = new platform::Timer(Picture1, 5, true, [this] { Timer1_Timer(); });
    wakeTimer1WhenSizesChange();
    platform::keepAboveOthers(this);
    // No title bar, but a border that sizes the window.
    platform::requestWindowFrame(this, platform::WindowFrame::BorderOnly);
}

void Form5::Load() {}

// Outer sizes: the window, frame and all, takes the picture's size.
void Form5::Timer1_Timer()
{
    platform::setWidth(this, platform::width(Picture1));
    platform::setHeight(this, platform::height(Picture1));
    // Fitted: nothing for the timer to do until a size changes again.
    Timer1->setEnabled(false);
}

// A tick can only change something after the picture or the window changed
// size or the window came up, so the timer runs from then until it has
// fitted the window again, and the idle program does not wake for it.
void Form5::wakeTimer1WhenSizesChange()
{
    for (QObject *watched : {static_cast<QObject *>(this), static_cast<QObject *>(Picture1)})
        platform::onEvents(watched, {QEvent::Resize, QEvent::Show}, this,
                           [this](QEvent *) { Timer1->setEnabled(true); });
}

void Form5::Picture1_DblClick()
{
    hide();
}

void Form5::Form_DblClick()
{
    app::End();
}

void Form5::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (childAt(event->position().toPoint()) == nullptr)
        Form_DblClick();
    QWidget::mouseDoubleClickEvent(event);
}
