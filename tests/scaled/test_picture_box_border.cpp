// SPDX-License-Identifier: GPL-3.0-or-later
// A picture box's border on a scaled screen: it lies inside the box's outer
// size, the client area (drawing, pictures) starts inside it, and the
// selection window's picture still lies on the screen pixel for pixel. Run
// once for each scale, as the other scaled tests are.

#include "app/forms.h"
#include "palette/form2.h"
#include "platform/display/screen_capture.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/geometry.h"
#include "selection/form1a.h"
#include "selection/module1.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::PictureBox;

double scale()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

QRgb opaque(QRgb c) { return c | 0xFF000000u; }

// A twips window holding one picture box, as a dialog's design places it.
struct Host
{
    QWidget window;
    PictureBox *box;
    explicit Host(bool border)
    {
        window.resize(400, 300);
        box = new PictureBox(&window);
        box->setBorder(border);
        // 1500, 750 twips: (100, 50) pixels, 240 x 180 twips: 16 x 12.
        platform::place(box, 1500, 750, 240, 180);
    }
};

TEST(ScaledPictureBox, TheClientAreaLiesInsideTheBorder)
{
    const double tpp = platform::screenTwipsPerPixel();
    struct Case
    {
        bool border;
        QPoint client;
        QSize clientSize;
    } cases[] = {
        {false, QPoint(100, 50), QSize(16, 12)},
        {true, QPoint(102, 52), QSize(12, 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.border ? "with a border" : "without");
        Host h(c.border);
        EXPECT_EQ(h.box->borderWidth(), c.border ? 2 : 0);
        // The outer place and size are the design's either way.
        EXPECT_NEAR(platform::left(h.box), 1500, 0.5);
        EXPECT_NEAR(platform::top(h.box), 750, 0.5);
        EXPECT_NEAR(platform::width(h.box), 240, 0.5);
        EXPECT_NEAR(platform::height(h.box), 180, 0.5);
        EXPECT_EQ(h.box->mapTo(&h.window, QPoint(0, 0)), c.client);
        EXPECT_EQ(h.box->size(), c.clientSize);
        EXPECT_EQ(h.box->Image().size(),
                  QSize(int(std::lround(c.clientSize.width() * scale())),
                        int(std::lround(c.clientSize.height() * scale()))));
        // Point and drawing count from the client's origin.
        h.box->setAutoRedraw(true);
        h.box->PSet(0, 0, 0x000000FFu);
        EXPECT_EQ(h.box->Point(0, 0), 0x000000FF);
        (void)tpp;
    }
}

TEST(ScaledPictureBox, ABoxSizedToItsPictureGrowsByTheBorderOnEachSide)
{
    Host h(true);
    h.box->setAutoSize(true);
    QImage picture(37, 23, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    picture.setDevicePixelRatio(scale());
    h.box->setPicture(picture);
    // The client holds the picture's device pixels exactly.
    EXPECT_EQ(h.box->deviceSize(), QSize(37, 23));
    EXPECT_EQ(h.box->Image().size(), QSize(37, 23));
    const QSize outer = h.box->outer()->size();
    EXPECT_EQ(outer, h.box->size() + QSize(4, 4));
    EXPECT_EQ(h.box->mapTo(&h.window, QPoint(0, 0)), QPoint(102, 52));
    // Hidden and shown, the border goes with the box.
    h.box->setVisible(false);
    EXPECT_TRUE(h.box->outer()->isHidden());
    h.box->setVisible(true);
    EXPECT_FALSE(h.box->outer()->isHidden());
}

TEST(ScaledPictureBox, TheSwatchShowsItsColourInsideASunkenBorder)
{
    app::destroyAll();
    Form2 &palette = app::form2();
    palette.Picture1->setBackColor(0x000000FFu); // red
    PictureBox &swatch = *palette.Picture1;
    ASSERT_TRUE(swatch.border());
    // 195 x 255 twips outer: 13 x 17 pixels, 9 x 13 inside the border.
    EXPECT_EQ(swatch.outer()->size(), QSize(13, 17));
    EXPECT_EQ(swatch.size(), QSize(9, 13));
    const QImage shown = swatch.outer()->grab().toImage();
    const double s = shown.devicePixelRatio();
    auto px = [&](double x, double y) {
        return opaque(shown.pixel(int(std::floor(x * s)), int(std::floor(y * s))));
    };
    // Inside: the colour, edge to edge of the client area.
    // (At a fractional scale the client's edge falls inside a device pixel,
    // which goes to the border: 2.5 device pixels at 125 % show as 3.)
    for (const QPointF p : {QPointF(3.2, 3.2), QPointF(6.5, 8.5), QPointF(10.8, 14.8)})
        EXPECT_EQ(px(p.x(), p.y()), 0xFFFF0000u) << p.x() << "," << p.y();
    // The border: grey lines, darker above and to the left than below and
    // to the right.
    for (const QPointF p : {QPointF(0.5, 8.5), QPointF(1.5, 8.5), QPointF(6.5, 0.5),
                            QPointF(12.5, 8.5), QPointF(11.5, 8.5), QPointF(6.5, 16.5)}) {
        const QRgb c = px(p.x(), p.y());
        EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << p.x() << "," << p.y();
    }
    EXPECT_LT(qGray(px(0.5, 8.5)), qGray(px(12.5, 8.5)));
    app::destroyAll();
}

// A picture of the (test) screen in its device pixels: every pixel differs.
QImage screenPicture()
{
    QImage img(QSize(256, 160), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x, y, 0x40 + (x ^ y) % 128));
    img.setDevicePixelRatio(scale());
    return img;
}

TEST(ScaledPictureBox, TheSelectionWindowsBorderLiesJustOffTheScreen)
{
    app::destroyAll();
    Module1::Reset();
    platform::setScreenGrabber([] { return screenPicture(); });
    Form1A &f = app::form1A();
    ASSERT_TRUE(f.picView->border());
    // (-30, -30) twips: the border's 2 pixels lie left of and above the
    // screen, and the picture starts at the screen's origin.
    EXPECT_EQ(f.picView->outer()->pos(), QPoint(-2, -2));
    EXPECT_EQ(f.picView->mapTo(&f, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_NEAR(platform::left(f.picView), -2 * scale(), 1e-9); // device pixels
    const QImage screen = screenPicture();
    EXPECT_EQ(f.picView->deviceSize(), screen.size());
    // Shown pixel for pixel at the screen's own place.
    const QImage shown = f.grab().toImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(200, 100)})
        EXPECT_EQ(opaque(shown.pixel(p)), opaque(screen.pixel(p))) << p.x() << "," << p.y();
    app::destroyAll();
    Module1::Reset();
    platform::setScreenGrabber({});
}

} // namespace
