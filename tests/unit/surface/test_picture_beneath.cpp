// SPDX-License-Identifier: GPL-3.0-or-later
// A picture assigned beneath a rectangle painted over it next: the pixels
// come out as if the picture had been copied whole first.
#include "unit/surface/surface_helpers.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <string>

using namespace testing_surface;

namespace {

constexpr int kW = 120;
constexpr int kH = 90;
constexpr QSize kLifted(30, 20);

// A picture with no two neighbouring pixels alike, so that a pixel left
// behind from anywhere shows.
QImage desktop()
{
    QImage img(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            img.setPixel(x, y, qRgb(x * 2, y * 2, (x * 7 + y * 13) & 0xFF));
    return img;
}

// The lifted rectangle: one colour, so that painting it where it already
// lay changes no pixel (and a pixel it keeps from its last place could hide).
QImage lifted()
{
    QImage img(kLifted, QImage::Format_RGB32);
    img.fill(qRgb(250, 10, 120));
    return img;
}

QImage desktopWithLiftedAt(QPoint at)
{
    QImage img = desktop();
    QPainter(&img).drawImage(at, lifted());
    return img;
}

struct Path
{
    const char *name;
    std::vector<QPoint> steps;
};

class PictureBeneath : public ::testing::TestWithParam<Path> {};

TEST_P(PictureBeneath, EachStepShowsThePictureAndTheRectangleAtItsPlaceOnly)
{
    auto source = makeSurface(kW, kH);
    source->setPicture(desktop());
    auto view = makeSurface(kW, kH);
    const QImage lift = lifted();
    view->setPicture(source->Image());
    for (const QPoint &at : GetParam().steps) {
        view->setPictureBeneath(source->Image(), at.x(), at.y(), kLifted.width(),
                                kLifted.height());
        view->PaintPicture(lift, at.x(), at.y(), kLifted.width(), kLifted.height());
        EXPECT_EQ(differences(view->Image(), desktopWithLiftedAt(at)), "")
            << "at " << at.x() << "," << at.y();
        EXPECT_EQ(differences(view->screenImage(), desktopWithLiftedAt(at)), "");
    }
    // The picture alone again: nothing of any step stays behind.
    view->setPicture(source->Image());
    EXPECT_EQ(differences(view->Image(), desktop()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PictureBeneath,
    ::testing::Values(Path{"ByAPixel", {{10, 10}, {11, 10}, {12, 11}, {12, 12}, {11, 12}}},
                      Path{"BackAndForth", {{40, 30}, {45, 33}, {40, 30}, {35, 27}, {40, 30}}},
                      Path{"FarApart", {{0, 0}, {90, 70}, {5, 60}, {60, 5}}},
                      Path{"OverTheEdges", {{-10, -5}, {100, 80}, {-15, 75}, {110, -10}}},
                      Path{"InPlace", {{20, 20}, {20, 20}, {20, 20}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
