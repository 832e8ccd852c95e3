#include "save/form5.h"

#include "app/forms.h"
#include "platform/geometry.h"
#include "platform/window_stack.h"

#include <QMouseEvent>

Form5::Form5()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint)
{
    platform::placeClientArea(this, 60, 60, 9615, 7020);

    Picture1 = new platform::PictureBox(this);
    Picture1->setAutoSize(true);
    platform::setLeft(Picture1, -30);
    platform::setTop(Picture1, -165);
    Picture1->onDblClick = [this] { Picture1_DblClick(); };

    Timer1 = new platform::Timer(Picture1, 5, true, [this] { Timer1_Timer(); });
    platform::keepAboveOthers(this);
}

void Form5::Load() {}

// Outer sizes: the window, frame and all, takes the picture's size.
void Form5::Timer1_Timer()
{
    platform::setWidth(this, platform::width(Picture1));
    platform::setHeight(this, platform::height(Picture1));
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
