// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/wayland/output_picture.h"

#include <QScreen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kTurns = 4;       // the transforms without a mirror image come first
constexpr int kQuarterTurn = 90; // degrees

bool turnsAQuarter(OutputTransform t)
{
    return int(t) % 2 == 1;
}

bool mirrors(OutputTransform t)
{
    return int(t) >= kTurns;
}

} // namespace

ScreenShape ScreenShape::of(const QScreen *screen)
{
    ScreenShape shape;
    if (!screen)
        return shape;
    shape.logical = screen->geometry();
    shape.scale = screen->devicePixelRatio();
    shape.desktop = screen->virtualGeometry();
    return shape;
}

QSize ScreenShape::device() const
{
    return (QSizeF(logical.size()) * scale).toSize();
}

OutputTransform outputTransform(int value)
{
    if (value < 0 || value > int(OutputTransform::Flipped270))
        return OutputTransform::Normal;
    return OutputTransform(value);
}

QSize transformedSize(QSize size, OutputTransform transform)
{
    return turnsAQuarter(transform) ? size.transposed() : size;
}

QImage uprightPicture(const QImage &buffer, OutputTransform transform)
{
    // The compositor turned the screen's picture counter-clockwise into the
    // buffer after mirroring it: undone, it turns clockwise (as a positive
    // angle turns an image whose y runs down) and is mirrored last. Turns
    // by whole quarters move pixels without resampling them.
    const int turn = (int(transform) % kTurns) * kQuarterTurn;
    QImage upright = turn ? buffer.transformed(QTransform().rotate(turn)) : buffer;
    if (mirrors(transform))
        upright = upright.mirrored(true, false);
    return upright;
}

QImage atToolkitScale(QImage upright, QSize outputPixels, const ScreenShape &screen)
{
    const QSize drawn = screen.device();
    const QSize logical = screen.logical.size();
    if (upright.size() != outputPixels || upright.size() == drawn || logical.isEmpty())
        return upright;
    // The output's own scale, the same both ways up to the rounding of the
    // screen's logical size, and less than the toolkit's.
    const qreal across = qreal(outputPixels.width()) / logical.width();
    const qreal down = qreal(outputPixels.height()) / logical.height();
    const qreal rounding = 1.0 / std::min(logical.width(), logical.height());
    if (std::abs(across - down) > across * rounding || across >= screen.scale)
        return upright;
    return upright.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage matchedPicture(QImage picture, const ScreenShape &screen)
{
    if (picture.isNull() || screen.logical.isEmpty() || picture.size() != screen.device())
        return {};
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    picture.setDevicePixelRatio(screen.scale);
    return picture;
}

QImage screenOfDesktop(QImage desktop, const ScreenShape &screen)
{
    const QSize device = screen.device();
    if (desktop.size() == device)
        return matchedPicture(std::move(desktop), screen);
    // Every screen of the layout in the device pixels of this one's scale.
    const QSize whole = (QSizeF(screen.desktop.size()) * screen.scale).toSize();
    if (screen.desktop.isEmpty() || desktop.size() != whole)
        return {};
    const QPointF from = QPointF(screen.logical.topLeft() - screen.desktop.topLeft()) * screen.scale;
    const QRect area(from.toPoint(), device);
    if (!desktop.rect().contains(area))
        return {};
    return matchedPicture(desktop.copy(area), screen);
}

} // namespace platform
