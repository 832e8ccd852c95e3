// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/surface/control_compose.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kCell = 3;             // logical pixels
constexpr QSize kControl(20, 16);    // logical pixels
constexpr QRgb kPast = 0xff102030u;  // past the picture's edge

// A control of square cells, each in a colour of its own except every
// third, left unpainted: the picture behind shows there.
bool painted(int cx, int cy)
{
    return (cx + cy) % 3 != 2;
}

QRgb cellColour(int cx, int cy)
{
    return qRgb(60 + 25 * cx, 40 + 30 * cy, 250 - 9 * (cx + cy));
}

class Cells : public QWidget
{
public:
    Cells() { resize(kControl); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (int cy = 0; cy * kCell < height(); ++cy)
            for (int cx = 0; cx * kCell < width(); ++cx)
                if (painted(cx, cy))
                    p.fillRect(QRect(cx * kCell, cy * kCell, kCell, kCell), cellColour(cx, cy));
    }
};

// A picture with a colour of its own at every pixel, carrying the scale as
// its pixel ratio as the surfaces' pictures do.
QImage behindPicture(QSize size, double scale)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x * 7 + y * 13) & 255));
    image.setDevicePixelRatio(scale);
    return image;
}

QRgb behindAt(const QImage &behind, QPoint p)
{
    return behind.rect().contains(p) ? behind.pixel(p) : kPast;
}

// The logical cell a device pixel lies in wholly, along one axis; -1 where
// it straddles a cell's edge (either colour is right there), -2 past the
// control's end.
int cellOf(int device, double scale, int logicalLength)
{
    const double from = device / scale, to = (device + 1) / scale;
    if (from >= logicalLength)
        return -2;
    const int cell = int(std::floor(from / kCell));
    const double cellEnd = std::min<double>((cell + 1) * kCell, logicalLength);
    return to <= cellEnd + 1e-9 ? cell : -1;
}

QRect placeOf(QPoint at, double scale)
{
    return QRect(at, QSize(int(std::ceil(kControl.width() * scale)),
                           int(std::ceil(kControl.height() * scale))));
}

QRgb composedAt(const platform::ComposedControl &c, QPoint p)
{
    return c.image.pixel(p - c.at);
}

struct Area
{
    QPoint offset; // device pixels from the control's place
    QSize size;
};

const double kScales[] = {1, 1.25, 1.5, 2, 3};
const QPoint kPlaces[] = {{0, 0}, {5, 3}, {17, 11}};
const Area kAreas[] = {
    {{0, 0}, {1, 1}},   {{1, 2}, {4, 3}},  {{3, 1}, {9, 14}}, {{7, 5}, {2, 2}},
    {{10, 13}, {6, 5}}, {{2, 9}, {80, 3}}, {{0, 0}, {80, 60}},
};

} // namespace

// Every pixel of a composed area against the control's cells drawn by hand:
// a device pixel wholly inside a painted cell has the cell's colour, one
// inside an unpainted cell or past the control the picture's, and past the
// picture's edge the colour given for it.
TEST(ControlCompose, EachAreaShowsTheControlsCellsOverThePictureAtEveryScaleAndOffset)
{
    Cells control;
    for (double scale : kScales) {
        long checked = 0, total = 0;
        for (QPoint at : kPlaces) {
            const QRect place = placeOf(at, scale);
            // The picture ends inside the control, so that some areas run
            // past it.
            const QImage behind =
                behindPicture(QSize(place.right() - 4, place.bottom() + 40), scale);
            for (const Area &a : kAreas) {
                const QRect area = QRect(place.topLeft() + a.offset, a.size).intersected(
                    place.adjusted(0, 0, 8, 8));
                const platform::ComposedControl c =
                    platform::composeControl(&control, place, behind, area, scale, kPast);
                ASSERT_TRUE(QRect(c.at, c.image.size()).contains(area))
                    << "scale " << scale << " area " << a.offset.x() << "," << a.offset.y();
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    for (int x = area.left(); x <= area.right(); ++x) {
                        ++total;
                        const int cx = cellOf(x - place.left(), scale, kControl.width());
                        const int cy = cellOf(y - place.top(), scale, kControl.height());
                        if (cx == -1 || cy == -1)
                            continue;
                        ++checked;
                        const bool onCell = cx >= 0 && cy >= 0 && painted(cx, cy);
                        const QRgb want = onCell ? cellColour(cx, cy) : behindAt(behind, {x, y});
                        ASSERT_EQ(composedAt(c, {x, y}), want)
                            << "scale " << scale << " place " << at.x() << "," << at.y()
                            << " area at " << a.offset.x() << "," << a.offset.y() << " pixel "
                            << x << "," << y;
                    }
                }
            }
        }
        // Most pixels lie wholly in one cell; the check is not vacuous.
        EXPECT_GT(checked * 2, total) << "scale " << scale;
    }
}

// A control with text on it, composed an area at a time from any offset,
// gives exactly the pixels of the whole control composed at once: no seam,
// no shift where an area begins between logical pixels.
TEST(ControlCompose, AreasFromAnyOffsetMatchTheWholeControlComposedAtOnce)
{
    Cells control;
    auto *text = new QLabel(QStringLiteral("Ag 文字"), &control);
    text->setGeometry(1, 2, 18, 12);
    control.setAutoFillBackground(true);
    control.setPalette(QPalette(QColor(0x80, 0xc0, 0xff)));
    for (double scale : kScales) {
        for (QPoint at : kPlaces) {
            const QRect place = placeOf(at, scale);
            const QImage behind =
                behindPicture(QSize(place.right() + 9, place.bottom() + 9), scale);
            const platform::ComposedControl whole =
                platform::composeControl(&control, place, behind, place, scale, kPast);
            // The text is there at all: without it the control looks
            // otherwise.
            text->hide();
            const platform::ComposedControl bare =
                platform::composeControl(&control, place, behind, place, scale, kPast);
            text->show();
            ASSERT_EQ(composedAt(whole, place.topLeft()), cellColour(0, 0));
            ASSERT_NE(whole.image, bare.image);
            for (int dy = 0; dy < 7; ++dy) {
                for (int dx = 0; dx < 7; ++dx) {
                    const QRect area(place.topLeft() + QPoint(dx * 3 + dy % 2, dy * 3 + dx % 3),
                                     QSize(5 + dx, 4 + dy));
                    const platform::ComposedControl c = platform::composeControl(
                        &control, place, behind, area.intersected(place), scale, kPast);
                    for (int y = area.top(); y <= std::min(area.bottom(), place.bottom()); ++y)
                        for (int x = area.left(); x <= std::min(area.right(), place.right()); ++x)
                            ASSERT_EQ(composedAt(c, {x, y}), composedAt(whole, {x, y}))
                                << "scale " << scale << " place " << at.x() << "," << at.y()
                                << " area at " << dx << "," << dy << " pixel " << x << "," << y;
                }
            }
        }
    }
}

// A control that paints on the screen (itself, or as a child of a window
// that does: the canvas's text label, whose window's presenter or layer
// shows it) is filled with its palette's colour by the toolkit before it
// paints; composed, it leaves its bare parts to the picture all the same.
TEST(ControlCompose, AControlPaintingOnTheScreenLeavesItsBarePartsToThePicture)
{
    for (const bool itself : {true, false}) {
        QWidget window;
        auto *control = new Cells;
        control->setParent(&window);
        window.setAttribute(Qt::WA_PaintOnScreen, !itself);
        control->setAttribute(Qt::WA_PaintOnScreen, itself);
        const QRect place(QPoint(4, 2), kControl);
        const QImage behind = behindPicture(QSize(40, 30), 1);
        const platform::ComposedControl c =
            platform::composeControl(control, place, behind, place, 1, kPast);
        int bare = 0;
        for (int cy = 0; cy * kCell < kControl.height(); ++cy) {
            for (int cx = 0; cx * kCell < kControl.width(); ++cx) {
                const QPoint at = place.topLeft() + QPoint(cx * kCell + 1, cy * kCell + 1);
                if (!place.contains(at))
                    continue;
                const QRgb want = painted(cx, cy) ? cellColour(cx, cy) : behind.pixel(at);
                bare += painted(cx, cy) ? 0 : 1;
                ASSERT_EQ(composedAt(c, at), want)
                    << (itself ? "the control" : "its window") << " painting on the screen, cell "
                    << cx << "," << cy;
            }
        }
        EXPECT_GT(bare, 10);
        EXPECT_FALSE(control->testAttribute(Qt::WA_NoSystemBackground))
            << "composing changed how the toolkit paints the control";
    }
}

