// SPDX-License-Identifier: GPL-3.0-or-later
// One-pixel frames and region copies against the pixel-by-pixel answer:
// the dash walked position by position, a frame's sides clipped to the
// image wherever they lie, and narrow rectangles copied row by row.

#include "platform/pixels/raster.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::raster::Dash;
using platform::raster::DashWalk;
using platform::raster::Target;

constexpr QRgb kPen = 0xFF000000u;
constexpr int kW = 41;
constexpr int kH = 29;

// Distinct pixels, every seventh already in the pen's colour (those are
// skipped, and must not count as damage).
QImage picture()
{
    QImage img(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            img.setPixel(x, y, (x + 3 * y) % 7 == 0 ? kPen : qRgb(4 * x + 1, 5 * y + 2, 99));
    return img;
}

std::vector<Dash> dashes()
{
    std::vector<Dash> out{Dash::solid()};
    for (int style = 1; style <= 4; ++style)
        for (double stretch : {1.0, 1.5, 2.0})
            out.push_back(Dash::forStyle(style).stretched(stretch));
    return out;
}

TEST(DashWalk, AnswersAsTheDashDoesAtEveryPosition)
{
    const std::int64_t far = std::int64_t(1) << 40;
    for (const Dash &dash : dashes())
        for (std::int64_t start : {std::int64_t(0), std::int64_t(1), std::int64_t(5),
                                   std::int64_t(-1), std::int64_t(-17), far + 3, -far - 5}) {
            DashWalk walk(dash, start);
            for (std::int64_t i = 0; i < 60; ++i, walk.next())
                ASSERT_EQ(walk.on(), dash.on(start + i)) << "from " << start << " step " << i;
        }
}

// The outline as the pen walks it: clockwise from the top-left pixel, each
// pixel's dash position its distance along the outline (the top side
// first, corners included, then the right, the bottom and the left).
QImage expectedFrame(const QImage &before, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                     std::int64_t y2, const Dash &dash)
{
    QImage img = before.copy();
    const std::int64_t w = x2 - x1, h = y2 - y1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::int64_t pos = -1;
            if (y == y1 && x >= x1 && x <= x2)
                pos = x - x1;
            else if (x == x2 && y > y1 && y <= y2)
                pos = w + (y - y1);
            else if (h > 0 && y == y2 && x >= x1 && x < x2)
                pos = w + h + (x2 - x);
            else if (w > 0 && x == x1 && y > y1 && y < y2)
                pos = 2 * w + h + (y2 - y);
            if (pos >= 0 && dash.on(pos))
                img.setPixel(x, y, kPen);
        }
    return img;
}

bool onOutline(int x, int y, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
    return inside && (x == x1 || x == x2 || y == y1 || y == y2);
}

struct Box
{
    std::int64_t x1, y1, x2, y2;
};

std::ostream &operator<<(std::ostream &os, const Box &b)
{
    return os << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

// Boxes on the image, reaching past each of its sides, around it, of no
// width or height, and far off.
std::vector<Box> boxes()
{
    std::vector<Box> out;
    const std::int64_t edges[] = {-9, -1, 0, 2, 13, kW - 1, kW, kW + 6};
    const std::int64_t rows[] = {-7, -1, 0, 3, 11, kH - 1, kH, kH + 4};
    for (std::int64_t a : edges)
        for (std::int64_t b : edges)
            for (std::int64_t c : rows)
                for (std::int64_t d : rows)
                    if (a <= b && c <= d)
                        out.push_back({a, c, b, d});
    const std::int64_t far = std::int64_t(1) << 40;
    out.push_back({-far, -far, far, far});
    out.push_back({-far, 5, 20, far});
    out.push_back({7, -far + 1, far - 3, 19});
    return out;
}

TEST(ThinFrame, DrawsTheOutlineAsWalkedClockwise)
{
    const QImage before = picture();
    for (const Dash &dash : dashes())
        for (const Box &b : boxes()) {
            QImage img = before.copy();
            Target t(img, true);
            platform::raster::thinFrame(t, b.x1, b.y1, b.x2, b.y2, kPen, dash);
            const QImage want = expectedFrame(before, b.x1, b.y1, b.x2, b.y2, dash);
            const QRegion damage = t.damage();
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    ASSERT_EQ(img.pixel(x, y), want.pixel(x, y)) << b << " at " << x << "," << y;
                    if (img.pixel(x, y) != before.pixel(x, y)) {
                        ASSERT_TRUE(damage.contains(QPoint(x, y))) << b << " undamaged " << x
                                                                   << "," << y;
                    }
                }
            // The damage follows the sides: nothing inside or outside the
            // outline is repainted.
            for (const QRect &r : damage)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        ASSERT_TRUE(onOutline(x, y, b.x1, b.y1, b.x2, b.y2))
                            << b << " damage off the outline at " << x << "," << y;
        }
}

struct Copy
{
    const char *name;
    std::vector<QRect> rects;
};

std::ostream &operator<<(std::ostream &os, const Copy &c) { return os << c.name; }

class CopyRegion : public ::testing::TestWithParam<Copy>
{
};

// Exactly the region's pixels come from the source, clipped to both
// pictures; everything else stays.
TEST_P(CopyRegion, CopiesExactlyTheRegion)
{
    QImage source(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            source.setPixel(x, y, qRgb(200 - 3 * x, 7 * y, 31));
    const QImage before = picture();
    QImage dst = before.copy();
    QRegion region;
    for (const QRect &r : GetParam().rects)
        region += r;
    platform::raster::copyRegion(dst, source, region);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(dst.pixel(x, y), (region.contains(QPoint(x, y)) ? source : before).pixel(x, y))
                << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Regions, CopyRegion,
    ::testing::Values(
        Copy{"one_column", {QRect(5, 0, 1, kH)}},
        Copy{"frame_sides", {QRect(3, 2, 30, 1), QRect(3, 3, 1, 20), QRect(32, 3, 1, 20),
                             QRect(3, 23, 30, 1)}},
        Copy{"narrow_widths", {QRect(0, 1, 2, 25), QRect(6, 0, 3, 9), QRect(12, 4, 4, 24),
                               QRect(20, 2, 5, 5), QRect(30, 0, 6, kH)}},
        Copy{"short_columns", {QRect(2, 3, 1, 1), QRect(4, 3, 1, 2), QRect(6, 3, 2, 8),
                               QRect(9, 3, 1, 9), QRect(11, 3, 4, 10)}},
        Copy{"clipped_at_the_sides", {QRect(-1, -4, 2, 40), QRect(kW - 1, 5, 3, 30),
                                      QRect(kW - 3, -2, 4, 5), QRect(8, kH - 2, 1, 6)}},
        Copy{"outside", {QRect(-5, 0, 3, kH), QRect(kW, 0, 2, kH)}},
        Copy{"wide", {QRect(1, 1, 39, 27)}}),
    [](const ::testing::TestParamInfo<Copy> &info) { return std::string(info.param.name); });

} // namespace
