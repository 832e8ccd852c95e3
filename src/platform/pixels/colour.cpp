// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pixels/colour.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

Colour resolveColour(Colour c)
{
    // A plain colour loses its top byte: 0x12345678 becomes 0x00345678.
    if ((c & kSystemColour) == 0)
        return c & 0x00FFFFFFu;
    const QPalette palette = QGuiApplication::palette();
    // Only the low byte chooses, so 0x80000105 counts as 0x80000005; numbers without a case get
    // the palette's Window colour.
    switch (kSystemColour | (c & 0xFFu)) {
    case kSystemWindowBackground:
        return fromQColor(palette.color(QPalette::Base));
    case kSystemWindowText:
        return fromQColor(palette.color(QPalette::Text));
    case kSystemButtonFace:
        return fromQColor(palette.color(QPalette::Button));
    default:
        return fromQColor(palette.color(QPalette::Window));
    }
}

QColor toQColor(Colour c)
{
    // Resolved first, or the number in 0x80000005 would be read as a red of 5.
    c = resolveColour(c);
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

Colour fromQColor(const QColor &c)
{
    return RGB(c.red(), c.green(), c.blue());
}

Colour fromQRgb(QRgb rgb)
{
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

} // namespace platform
