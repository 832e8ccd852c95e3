// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse input of a surface: Qt's events as the handlers' button, shift and
// position codes, in the surface's unit.
#include "platform/surface.h"

#include <QMouseEvent>

namespace platform {

namespace {

// Buttons other than these three give 0, and the handlers are still called with it.
int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Same bits as buttonCode(), combined: left and middle held give 1 | 4 = 5, none gives 0.
int heldCode(Qt::MouseButtons bs)
{
    return (bs & Qt::LeftButton ? 1 : 0) | (bs & Qt::RightButton ? 2 : 0)
        | (bs & Qt::MiddleButton ? 4 : 0);
}

int shiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
        | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

void Surface::MouseDown(int, int, float, float) {}
void Surface::MouseMove(int, int, float, float) {}
void Surface::MouseUp(int, int, float, float) {}
void Surface::DblClick() {}

void Surface::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
              float(unitsFrom(pos.x())), float(unitsFrom(pos.y())));
}

void Surface::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // On a move button() is Qt::NoButton, so the held buttons are passed instead.
    MouseMove(heldCode(event->buttons()), shiftCode(event->modifiers()),
              float(unitsFrom(pos.x())), float(unitsFrom(pos.y())));
}

void Surface::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // buttons() no longer holds the button let go, so button() tells which it was.
    MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()),
            float(unitsFrom(pos.x())), float(unitsFrom(pos.y())));
}

// Qt sends this in place of the second press, and the base handler is not called: a double click
// arrives as MouseDown, MouseUp, DblClick, MouseUp.
void Surface::mouseDoubleClickEvent(QMouseEvent *)
{
    DblClick();
}

} // namespace platform
