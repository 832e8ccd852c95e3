// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// The eraser's picture: 19 x 28 pixels, an upright eraser with a black
// outline, white above the band on row 9 and blue below it.
QImage eraserPicture();
