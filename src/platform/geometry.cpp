// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/geometry.h"

#include "platform/rounding.h"
#include "platform/surface.h"

#include <QWidget>

#include <algorithm>

namespace platform {

namespace {
// Converts between a widget's pixel geometry and the units its container counts in. Setters divide
// by containerScale() and round half to even here; getters multiply outer() by the same scale, so
// a value read back can differ by the rounding. The clamp keeps huge values within int range.
int px(const QWidget *control, double v)
{
    return roundHalfEven(std::clamp(v / containerScale(control), -1e7, 1e7));
}
} // namespace

double containerScale(const QWidget *control)
{
    // A window has no container here even when it has a parent, so it is measured in twips.
    const QWidget *container = control->isWindow() ? nullptr : control->parentWidget();
    if (const auto *s = qobject_cast<const Surface *>(container))
        return s->unit() == Surface::Unit::Pixels ? 1.0 : screenTwipsPerPixel();
    return screenTwipsPerPixel();
}

// Outer sizes for windows (frame included), as the rest of the program
// reads them; client sizes for controls.
static QRect outer(const QWidget *c)
{
    return c->isWindow() ? c->frameGeometry() : c->geometry();
}

void setLeft(QWidget *c, double v) { c->move(px(c, v), c->isWindow() ? c->frameGeometry().y() : c->y()); }
void setTop(QWidget *c, double v) { c->move(c->isWindow() ? c->frameGeometry().x() : c->x(), px(c, v)); }

void setWidth(QWidget *c, double v)
{
    // resize() takes the client size, so the frame comes off first: 3000 at 15 per pixel is 200,
    // less an 8 pixel frame leaves 192.
    const int frame = c->isWindow() ? c->frameGeometry().width() - c->width() : 0;
    c->resize(std::max(0, px(c, v) - frame), c->height());
}

void setHeight(QWidget *c, double v)
{
    const int frame = c->isWindow() ? c->frameGeometry().height() - c->height() : 0;
    c->resize(c->width(), std::max(0, px(c, v) - frame));
}

double left(const QWidget *c) { return outer(c).x() * containerScale(c); }
double top(const QWidget *c) { return outer(c).y() * containerScale(c); }
double width(const QWidget *c) { return outer(c).width() * containerScale(c); }
double height(const QWidget *c) { return outer(c).height() * containerScale(c); }

void place(QWidget *c, double l, double t, double w, double h)
{
    // Unlike setWidth(), no frame is subtracted: a framed window's width() then reads larger than
    // w.
    c->setGeometry(px(c, l), px(c, t), std::max(0, px(c, w)), std::max(0, px(c, h)));
}

void placeClientArea(QWidget *window, double l, double t, double w, double h)
{
    // setGeometry places the client area on X11, frame or not.
    place(window, l, t, w, h);
}

} // namespace platform
