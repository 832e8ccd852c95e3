// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pixels/parallel_copy.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace {

// A picture whose every pixel is different, with a spare byte of zero as
// the screen hands it out.
QImage numbered(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    // With 300 by 1001 pixels the last value is 300299, well under the 24-bit mask, so no two
    // pixels share a value and a row or column shifted by one shows up.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<quint32 *>(img.scanLine(y))[x] = quint32(y * width + x) & 0xFFFFFFu;
    return img;
}

// Gives the raw 32 bits, top byte included; QImage::pixel would report an RGB32 pixel as opaque
// and hide that byte.
quint32 at(const QImage &img, int x, int y)
{
    return reinterpret_cast<const quint32 *>(img.constScanLine(y))[x];
}

} // namespace

TEST(ParallelCopy, CopiesTheAreaOnlyAndMakesAlphaOpaque)
{
    // Tall enough for several threads, with rows split unevenly between them.
    const QImage src = numbered(300, 1001);
    // Covers columns 7 to 256 and rows 3 to 999, leaving a margin on all four sides, where row
    // 1000 alone is the bottom one. 997 is prime, so no split into several bands is even.
    const QRect area(7, 3, 250, 997);
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage dst(src.size(), format);
        dst.fill(0x12345678u);
        // Read back, not assumed, since the fill may store another top byte than it was given for
        // some formats.
        const quint32 background = at(dst, 0, 0);
        ASSERT_TRUE(platform::copyPixelsInParallel(dst, src, area));
        // Pixel (7, 3) holds 907, or 0x38B: it must arrive as 0x0000038B in RGB32 but as
        // 0xFF00038B where the top byte is alpha.
        const quint32 alpha = format == QImage::Format_RGB32 ? 0u : 0xFF000000u;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const quint32 want = area.contains(x, y) ? (at(src, x, y) | alpha) : background;
                ASSERT_EQ(at(dst, x, y), want) << "format " << format << " at " << x << "," << y;
            }
    }
}

TEST(ParallelCopy, RefusesWhatIsNotAPlainCopy)
{
    const QImage src = numbered(64, 64);
    struct Case
    {
        QImage::Format source;
        QImage::Format target;
        QRect area;
    } cases[] = {
        {QImage::Format_ARGB32, QImage::Format_RGB32, QRect(0, 0, 8, 8)},
        {QImage::Format_RGB32, QImage::Format_RGB888, QRect(0, 0, 8, 8)},
        {QImage::Format_RGB32, QImage::Format_RGB32, QRect(60, 0, 8, 8)},
        {QImage::Format_RGB32, QImage::Format_RGB32, QRect(-1, 0, 8, 8)},
    };
    for (const Case &c : cases) {
        QImage dst(src.size(), c.target);
        dst.fill(Qt::black);
        const QImage before = dst.copy();
        EXPECT_FALSE(platform::copyPixelsInParallel(dst, src.convertToFormat(c.source), c.area));
        EXPECT_EQ(dst, before);
    }
}

TEST(ParallelCopy, ClaimingPagesStaysInsideTheBlock)
{
    // Several threads' worth of pages and a ragged end, with guard bytes
    // either side.
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kGuard = 64;
    const std::size_t bytes = (std::size_t(9) << 20) + 123;
    std::vector<unsigned char> block(bytes + 2 * kGuard, 0xAB);
    platform::claimPagesInParallel(block.data() + kGuard, bytes);
    for (std::size_t i = 0; i < kGuard; ++i) {
        ASSERT_EQ(block[i], 0xAB) << "before the block, at " << i;
        ASSERT_EQ(block[kGuard + bytes + i], 0xAB) << "after the block, at " << i;
    }
    // The last step lands on offset 9437184, the start of the 123-byte tail.
    for (std::size_t at = 0; at < bytes; at += kPage)
        ASSERT_EQ(block[kGuard + at], 0) << "page at " << at << " was not claimed";
}
