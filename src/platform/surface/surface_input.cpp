// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse input of a surface: Qt's events as the handlers' button, shift and
// position codes, in the surface's unit.
#include "platform/surface/surface.h"

#include "platform/backend/frame_pacing.h"
#include "platform/display/device_pixels.h"

#include <QMouseEvent>

#include <cmath>

namespace platform {

namespace {

int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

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

QPointF Surface::pointerPosition(const QMouseEvent *event) const
{
    // The widget's own position is whole logical pixels, which at a
    // fractional scale miss the device pixel under the pointer; the
    // window's is exact. An event made up for this widget alone has no
    // window position of its own.
    const QPointF local = event->position();
    const QPointF exact = event->scenePosition() - QPointF(mapTo(window(), QPoint(0, 0)));
    if (std::abs(exact.x() - local.x()) < 1 && std::abs(exact.y() - local.y()) < 1)
        return exact;
    return local;
}

void Surface::setCoalescesMoves(bool on)
{
    if (!on)
        deliverPendingMove();
    coalescesMoves_ = on;
}

void Surface::deliverPendingMove()
{
    if (!pendingMove_)
        return;
    const PointerMove m = *pendingMove_;
    pendingMove_.reset();
    // A window hidden meanwhile gets no more input: its handler would draw
    // on pictures it has given back.
    if (isVisible())
        MouseMove(m.button, m.shift, m.x, m.y);
}

void Surface::mousePressEvent(QMouseEvent *event)
{
    deliverPendingMove();
    const QPointF pos = pointerPosition(event);
    MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
              pointerValue(unitsFrom(pos.x())), pointerValue(unitsFrom(pos.y())));
}

void Surface::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = pointerPosition(event);
    const PointerMove move{heldCode(event->buttons()), shiftCode(event->modifiers()),
                    pointerValue(unitsFrom(pos.x())), pointerValue(unitsFrom(pos.y()))};
    if (!coalescesMoves_) {
        MouseMove(move.button, move.shift, move.x, move.y);
        return;
    }
    pendingMove_ = move;
    if (moveDeferred_)
        return; // the frame's end, or the end of this burst, hands on the latest
    auto handOn = [this] {
        moveDeferred_ = false;
        deliverPendingMove();
    };
    moveDeferred_ = deferToFrameEnd(window(), this, handOn);
    if (moveDeferred_)
        return;
    // Nothing held: what the move draws goes out at once, with the frame
    // the window shows next. Moves often come in a burst (what the pointer
    // did while the program was busy, read together), all before that
    // frame: the latest of them goes on as soon as the burst is over.
    moveDeferred_ = true;
    QMetaObject::invokeMethod(this, handOn, Qt::QueuedConnection);
}

void Surface::mouseReleaseEvent(QMouseEvent *event)
{
    deliverPendingMove();
    const QPointF pos = pointerPosition(event);
    MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()),
            pointerValue(unitsFrom(pos.x())), pointerValue(unitsFrom(pos.y())));
}

void Surface::mouseDoubleClickEvent(QMouseEvent *)
{
    deliverPendingMove();
    DblClick();
}

} // namespace platform
