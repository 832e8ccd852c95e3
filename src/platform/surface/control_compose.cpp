// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/surface/control_compose.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A scale given in steps of 1/120 (the finest a compositor or a desktop's
// dots per inch give) has a whole number of device pixels in this many
// logical pixels at most.
constexpr int kMaxLogicalStep = 120;
constexpr double kWhole = 1e-6;

// The fewest logical pixels that make a whole number of device pixels at
// `scale` (1 at whole scales, 4 at 1.25, 2 at 1.5), with that number; none
// for a scale that has no such step: the control is then drawn from its
// origin.
struct WholeStep
{
    int logical = 0;
    int device = 0;
};

WholeStep wholeStep(double scale)
{
    for (int n = 1; n <= kMaxLogicalStep; ++n) {
        const double device = n * scale;
        if (std::abs(device - std::round(device)) < kWhole)
            return {n, int(std::lround(device))};
    }
    return {};
}

// Where in the control (logical and device pixels from its origin) the
// drawing for a device offset `from` starts: at or before it.
void startFor(int from, const WholeStep &step, int &logical, int &device)
{
    const int steps = step.device > 0 && from > 0 ? from / step.device : 0;
    logical = steps * step.logical;
    device = steps * step.device;
}

} // namespace

ComposedControl composeControl(QWidget *control, const QRect &place, const QImage &behind,
                               const QRect &area, double scale, QRgb past)
{
    if (area.isEmpty())
        return {};
    const WholeStep step = wholeStep(scale);
    QPoint logicalStart, deviceStart;
    startFor(area.left() - place.left(), step, logicalStart.rx(), deviceStart.rx());
    startFor(area.top() - place.top(), step, logicalStart.ry(), deviceStart.ry());
    const QPoint drawnAt = place.topLeft() + deviceStart;
    const QPoint coveredFrom(std::min(area.left(), drawnAt.x()), std::min(area.top(), drawnAt.y()));
    const QRect covered(coveredFrom, area.bottomRight());

    ComposedControl out{QImage(covered.size(), QImage::Format_RGB32), covered.topLeft()};
    out.image.fill(past);
    QPainter p(&out.image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The picture's pixels one for one, whatever pixel ratio it carries.
    const QImage pixels(behind.constBits(), behind.width(), behind.height(), behind.bytesPerLine(),
                        behind.format());
    const QRect from = covered.intersected(pixels.rect());
    if (!from.isEmpty())
        p.drawImage(from.topLeft() - covered.topLeft(), pixels, from);
    // The toolkit would fill the background of a control painting on the
    // screen (whose window's presenter or layer shows it) even where it is
    // transparent; it is filled here instead, where the control asks for it.
    if (control->autoFillBackground())
        p.fillRect(place.intersected(covered).translated(-covered.topLeft()),
                   control->palette().brush(control->backgroundRole()));
    p.end();

    // The toolkit draws into a picture of the control's pixel ratio, from
    // a whole logical pixel that begins on a whole device pixel: a picture
    // of the same pixels as the composed one, from there on.
    const QPoint offset = drawnAt - covered.topLeft();
    const QPoint end(int(std::ceil((area.right() + 1 - place.left()) / scale)),
                     int(std::ceil((area.bottom() + 1 - place.top()) / scale)));
    const QRect logical = QRect(logicalStart, end - QPoint(1, 1)).intersected(control->rect());
    if (logical.isEmpty() || offset.x() >= covered.width() || offset.y() >= covered.height())
        return out;
    QImage drawn(out.image.bits() + offset.y() * out.image.bytesPerLine() + offset.x() * 4,
                 covered.width() - offset.x(), covered.height() - offset.y(),
                 out.image.bytesPerLine(), out.image.format());
    drawn.setDevicePixelRatio(scale);
    // The background is filled above: the toolkit is kept from filling
    // it again, which would put a transparent label on a grey box.
    const bool ownBackground = control->testAttribute(Qt::WA_NoSystemBackground);
    control->setAttribute(Qt::WA_NoSystemBackground);
    // The toolkit puts the region's top-left at the offset given.
    control->render(&drawn, logical.topLeft() - logicalStart, QRegion(logical),
                    QWidget::DrawChildren);
    control->setAttribute(Qt::WA_NoSystemBackground, ownBackground);
    return out;
}

} // namespace platform
