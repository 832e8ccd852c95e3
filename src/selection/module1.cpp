// SPDX-License-Identifier: GPL-3.0-or-later
#include "selection/module1.h"

#include "app/forms.h"
#include "selection/form1a.h"

namespace Module1 {

namespace {

using LineMode = platform::Surface::LineMode;

// The lifted pixels at their current place, framed by a dotted line.
void DrawFloatingRectangle(Form1A &f)
{
    f.picView->PaintPicture(f.picSelect->Image(), SelX, SelY, SelW, SelH);
    f.picView->Line(SelX, SelY, SelX + SelW - 1, SelY + SelH - 1, {}, LineMode::Box);
    f.picView->Refresh();
}

void PressWithoutRectangle(float x, float y)
{
    SelX = x;
    SelY = y;
    SelW = 0;
    SelH = 0;
}

// The rubber band: the working picture again, with a dotted frame from the
// start point to the pixel before the pointer.
void MoveWithoutRectangle(Form1A &f, float x, float y)
{
    f.picView->setPicture(f.picImage->Image());
    f.picView->Line(SelX, SelY, x - 1, y - 1, {}, LineMode::Box);
    f.picView->Refresh();
}

// Lifts what the rubber band enclosed out of the working picture.
void Lift(Form1A &f, float x, float y)
{
    SelW = x > SelX ? x - SelX : SelX - x;
    SelH = y > SelY ? y - SelY : SelY - y;
    if (SelW == 0 || SelH == 0) {
        SelActive = 0;
        return;
    }
    SelActive = -1;
    // The band of a leftward or upward drag ends one pixel beyond the
    // pointer; the rectangle takes in that pixel and the start point's.
    if (x < SelX) {
        SelX = x - 1;
        SelW = SelW + 2;
    }
    if (y < SelY) {
        SelY = y - 1;
        SelH = SelH + 2;
    }
    f.picView->setPicture(f.picImage->Image());
    f.picSelect->Cls();
    f.picSelect->Move(0, 0, SelW, SelH);
    f.picSelect->PaintPicture(f.picView->Image(), 0, 0, SelW, SelH, SelX, SelY, SelW, SelH);
    f.picImage->Line(SelX, SelY, SelX + SelW - 1, SelY + SelH - 1, f.picImage->BackColor(),
                     LineMode::FilledBox);
    f.picView->setPicture(f.picImage->Image());
    f.picView->setForeColor(f.picView->FillColor());
    DrawFloatingRectangle(f);
}

bool StrictlyInside(float x, float y)
{
    return SelX < x && x < SelX + SelW && SelY < y && y < SelY + SelH;
}

// A press off the rectangle (its frame included) drops it where it floats
// and starts a new one at the pointer.
void PressWithRectangle(Form1A &f, float x, float y)
{
    if (StrictlyInside(x, y)) {
        GrabX = x - SelX;
        GrabY = y - SelY;
        return;
    }
    f.picImage->PaintPicture(f.picSelect->Image(), SelX, SelY, SelW, SelH, 0, 0, SelW, SelH);
    f.picView->setPicture(f.picImage->Image());
    SelActive = 0;
    PressWithoutRectangle(x, y);
}

void MoveWithRectangle(Form1A &f, float x, float y)
{
    SelX = x - GrabX;
    SelY = y - GrabY;
    // The lifted pixels are painted over their new place next.
    f.picView->setPictureBeneath(f.picImage->Image(), SelX, SelY, SelW, SelH);
    DrawFloatingRectangle(f);
}

} // namespace

void Reset()
{
    SelActive = 0;
    SelX = SelY = SelW = SelH = 0;
    GrabX = GrabY = 0;
}

void TrackSelection(float x, float y, std::int32_t phase, std::int16_t button)
{
    if (button != 1)
        return;
    Form1A &f = app::form1A();
    if (SelActive == 0) {
        switch (phase) {
        case PhasePress: PressWithoutRectangle(x, y); break;
        case PhaseMove: MoveWithoutRectangle(f, x, y); break;
        case PhaseRelease: Lift(f, x, y); break;
        default: break;
        }
        return;
    }
    switch (phase) {
    case PhasePress: PressWithRectangle(f, x, y); break;
    case PhaseMove: MoveWithRectangle(f, x, y); break;
    default: break; // a release changes nothing while a rectangle floats
    }
}

} // namespace Module1
