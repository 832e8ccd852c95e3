// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform {

// Places and sizes of controls and windows in their container's unit: twips
// for windows on the screen and for controls on twips windows, pixels for
// controls on pixel surfaces.
double containerScale(const QWidget *control); // container units per pixel
void setLeft(QWidget *control, double left);
void setTop(QWidget *control, double top);
void setWidth(QWidget *control, double width);
void setHeight(QWidget *control, double height);
double left(const QWidget *control);
double top(const QWidget *control);
double width(const QWidget *control);
double height(const QWidget *control);
void place(QWidget *control, double left, double top, double width, double height);
// A top-level window whose client area (not its frame) lies at the given
// screen place and size, in twips.
void placeClientArea(QWidget *window, double left, double top, double width, double height);

} // namespace platform
