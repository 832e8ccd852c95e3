// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/geometry.h"

#include "platform/display/native_screen.h"
#include "platform/pixels/rounding.h"
#include "platform/runtime/controls.h"
#include "platform/surface/surface.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {
int px(const QWidget *control, double v)
{
    return roundHalfEven(std::clamp(v / containerScale(control), -1e7, 1e7));
}

// Windows are placed on the home screen: its top-left is the origin of
// their positions.
QPoint originOf(const QWidget *control)
{
    if (!control->isWindow())
        return {};
    const QScreen *home = homeScreen();
    return home ? home->geometry().topLeft() : QPoint();
}
// A bordered picture box's client follows its frame's new size.
void fitClient(QWidget *control)
{
    if (auto *box = qobject_cast<PictureBox *>(control); box && box->border())
        box->fitToFrame();
}
} // namespace

double containerScale(const QWidget *control)
{
    // A pixel surface's pixels are device pixels.
    const QWidget *container = control->isWindow() ? nullptr : control->parentWidget();
    if (const auto *s = qobject_cast<const Surface *>(container))
        return s->unit() == Surface::Unit::Pixels ? s->scale() : screenTwipsPerPixel();
    return screenTwipsPerPixel();
}

// Outer sizes for windows (frame included), as the rest of the program
// reads them; client sizes for controls, but a bordered picture box's outer
// size is its frame's.
static QRect outer(const QWidget *control)
{
    const QWidget *c = outerOf(control);
    return c->isWindow() ? c->frameGeometry() : c->geometry();
}

void setLeft(QWidget *c, double v)
{
    c = outerOf(c);
    c->move(px(c, v) + originOf(c).x(), c->isWindow() ? c->frameGeometry().y() : c->y());
}

void setTop(QWidget *c, double v)
{
    c = outerOf(c);
    c->move(c->isWindow() ? c->frameGeometry().x() : c->x(), px(c, v) + originOf(c).y());
}

void setWidth(QWidget *control, double v)
{
    QWidget *c = outerOf(control);
    const int frame = c->isWindow() ? c->frameGeometry().width() - c->width() : 0;
    c->resize(std::max(0, px(c, v) - frame), c->height());
    fitClient(control);
}

void setHeight(QWidget *control, double v)
{
    QWidget *c = outerOf(control);
    const int frame = c->isWindow() ? c->frameGeometry().height() - c->height() : 0;
    c->resize(c->width(), std::max(0, px(c, v) - frame));
    fitClient(control);
}

double left(const QWidget *c)
{
    c = outerOf(c);
    return (outer(c).x() - originOf(c).x()) * containerScale(c);
}
double top(const QWidget *c)
{
    c = outerOf(c);
    return (outer(c).y() - originOf(c).y()) * containerScale(c);
}
double width(const QWidget *c) { return outer(c).width() * containerScale(outerOf(c)); }
double height(const QWidget *c) { return outer(c).height() * containerScale(outerOf(c)); }

void place(QWidget *control, double l, double t, double w, double h)
{
    QWidget *c = outerOf(control);
    const QPoint o = originOf(c);
    c->setGeometry(px(c, l) + o.x(), px(c, t) + o.y(), std::max(0, px(c, w)),
                   std::max(0, px(c, h)));
    fitClient(control);
}

void placeClientArea(QWidget *window, double l, double t, double w, double h)
{
    // setGeometry places the client area on X11, frame or not.
    place(window, l, t, w, h);
}

} // namespace platform
