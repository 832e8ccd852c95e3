// SPDX-License-Identifier: GPL-3.0-or-later
// Frozen screen pictures and their writable copies: private mappings of the
// picture's memory file, whose pages are copied only as they are written.

#include "platform/pixels/frozen_pixels.h"
#include "platform/pixels/parallel_copy.h"
#include "platform/pixels/raster.h"
#include "platform/surface/surface_buffers.h"

#include <QImage>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

using platform::FrozenPixels::isFrozen;
using platform::FrozenPixels::ownBeforeWriting;
using platform::FrozenPixels::writableCopy;
using platform::PixelFile;
using platform::SurfaceBuffers;
using Layer = SurfaceBuffers::Layer;

namespace {

// Wide enough that a row is more than one page, tall enough for many.
constexpr int kWidth = 1500;
constexpr int kHeight = 400;
constexpr std::size_t kPage = 4096;

QRgb numberedPixel(int x, int y)
{
    return 0xFF000000u | (quint32(y * kWidth + x) * 2654435761u & 0xFFFFFFu);
}

// The same pixels in an ordinary image: the independent reference.
QImage numbered()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            img.setPixel(x, y, numberedPixel(x, y));
    return img;
}

// A frozen picture of numbered pixels, filled through its file's mapping
// as a display server fills a capture.
QImage frozenNumbered()
{
    const QImage reference = numbered();
    PixelFile file(std::size_t(reference.sizeInBytes()));
    EXPECT_TRUE(file.ok());
    std::memcpy(file.data(), reference.constBits(), std::size_t(reference.sizeInBytes()));
    return file.freeze(kWidth, kHeight, reference.bytesPerLine(), QImage::Format_RGB32);
}

bool samePixels(const QImage &a, const QImage &b)
{
    return a.size() == b.size() && a.bytesPerLine() == b.bytesPerLine()
        && std::memcmp(a.constBits(), b.constBits(), std::size_t(a.sizeInBytes())) == 0;
}

// Pages of `image` that are this process's own: written to a private
// mapping (or never shared). A page still read from the memory file is
// marked as a file page in /proc/self/pagemap.
int ownPages(const QImage &image)
{
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const auto start = reinterpret_cast<std::uintptr_t>(image.constBits()) / kPage;
    const auto end = (reinterpret_cast<std::uintptr_t>(image.constBits()) + image.sizeInBytes()
                      + kPage - 1) / kPage;
    int own = 0;
    for (std::uintptr_t page = start; page < end; ++page) {
        std::uint64_t entry = 0;
        if (pread(fd, &entry, sizeof entry, off_t(page * sizeof entry)) != sizeof entry) {
            own = -1;
            break;
        }
        const bool present = entry >> 63 & 1;
        const bool filePage = entry >> 61 & 1;
        own += present && !filePage;
    }
    close(fd);
    return own;
}

void draw(QImage &image, const std::function<void(platform::raster::Target &)> &shape)
{
    platform::raster::Target target(image, false);
    shape(target);
}

struct WriteCase
{
    const char *name;
    std::function<void(platform::raster::Target &)> shape;
    int pagesAtMost; // pages the shape's pixels lie on
};

const std::vector<WriteCase> &writeCases()
{
    static const std::vector<WriteCase> cases = {
        {"first pixel", [](auto &t) { t.pixel(0, 0, 0xFF123456u); }, 1},
        {"last pixel", [](auto &t) { t.pixel(kWidth - 1, kHeight - 1, 0xFF123456u); }, 1},
        {"pixel in the middle", [](auto &t) { t.pixel(700, 200, 0xFF00FF00u); }, 1},
        {"a short stroke", [](auto &t) { t.fill(QRect(100, 50, 20, 10), 0xFFFF0000u); }, 20},
        {"a whole row", [](auto &t) { t.span(300, 0, kWidth - 1, 0xFF0000FFu); }, 3},
    };
    return cases;
}

} // namespace

TEST(FrozenPixels, PrivateCopyReadsTheFrozenPixelsWithoutCopyingThem)
{
    const QImage frozen = frozenNumbered();
    ASSERT_TRUE(isFrozen(frozen));
    const QImage copy = writableCopy(frozen);
    EXPECT_FALSE(isFrozen(copy));
    EXPECT_NE(copy.constBits(), frozen.constBits());
    EXPECT_NE(copy.cacheKey(), frozen.cacheKey());
    EXPECT_TRUE(samePixels(copy, numbered()));
    EXPECT_EQ(ownPages(copy), 0);
}

TEST(FrozenPixels, WritesChangeOnlyTheCopyAndCopyOnlyTheirPages)
{
    const QImage reference = numbered();
    for (const WriteCase &c : writeCases()) {
        SCOPED_TRACE(c.name);
        const QImage frozen = frozenNumbered();
        QImage copy = writableCopy(frozen);
        const QImage other = writableCopy(frozen);
        const uchar *mapped = copy.constBits();
        draw(copy, c.shape);
        QImage expected = reference.copy();
        draw(expected, c.shape);
        // Written in place: the private mapping is the copy's own.
        EXPECT_EQ(copy.constBits(), mapped);
        EXPECT_TRUE(samePixels(copy, expected));
        EXPECT_FALSE(samePixels(copy, reference));
        EXPECT_TRUE(samePixels(frozen, reference));
        EXPECT_TRUE(samePixels(other, reference));
        const int own = ownPages(copy);
        EXPECT_GE(own, 1);
        EXPECT_LE(own, c.pagesAtMost);
        EXPECT_EQ(ownPages(other), 0);
    }
}

TEST(FrozenPixels, WritersTakeAPrivateCopyOfAFrozenPicture)
{
    const QImage reference = numbered();
    const QImage frozen = frozenNumbered();
    struct Writer
    {
        const char *name;
        std::function<void(QImage &)> write;
        QRect changed;
    };
    const QRect area(10, 20, 30, 5);
    const QImage source = [&] {
        QImage s(kWidth, kHeight, QImage::Format_RGB32);
        s.fill(0xFF808080u);
        return s;
    }();
    const std::vector<Writer> writers = {
        {"drawing target", [&](QImage &i) { draw(i, [&](auto &t) { t.fill(area, 0xFF808080u); }); },
         area},
        {"region copy", [&](QImage &i) { platform::raster::copyRegion(i, source, QRegion(area)); },
         area},
        {"parallel copy", [&](QImage &i) { platform::copyPixelsInParallel(i, source, area); }, area},
    };
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        QImage image = frozen; // shares the frozen picture, as a second holder does
        const qint64 key = image.cacheKey();
        w.write(image);
        EXPECT_NE(image.constBits(), frozen.constBits());
        EXPECT_NE(image.cacheKey(), key);
        EXPECT_FALSE(isFrozen(image));
        QImage expected = reference.copy();
        platform::raster::copyRegion(expected, source, QRegion(w.changed));
        EXPECT_TRUE(samePixels(image, expected));
        EXPECT_TRUE(samePixels(frozen, reference));
        EXPECT_LE(ownPages(image), w.changed.height());
    }
}

TEST(FrozenPixels, ASoleHolderSetsThePixelRatioWithoutACopy)
{
    // As a screen source does on a scaled desktop, before anyone shares it.
    QImage frozen = frozenNumbered();
    const uchar *pixels = frozen.constBits();
    frozen.setDevicePixelRatio(2);
    EXPECT_EQ(frozen.constBits(), pixels);
    EXPECT_TRUE(isFrozen(frozen));
    const QImage copy = writableCopy(frozen);
    EXPECT_EQ(copy.devicePixelRatio(), 2);
    EXPECT_TRUE(samePixels(copy, numbered()));
}

TEST(FrozenPixels, HoldersMayLetGoInAnyOrder)
{
    const QImage reference = numbered();
    // 0 the frozen picture, 1 and 2 written copies: every order of release.
    std::vector<int> order = {0, 1, 2};
    do {
        std::vector<QImage> held(3);
        held[0] = frozenNumbered();
        held[1] = writableCopy(held[0]);
        held[2] = writableCopy(held[0]);
        draw(held[1], [](auto &t) { t.pixel(1, 1, 0xFFABCDEFu); });
        draw(held[2], [](auto &t) { t.pixel(2, 2, 0xFF654321u); });
        QImage expected[3] = {reference.copy(), reference.copy(), reference.copy()};
        expected[1].setPixel(1, 1, 0xFFABCDEFu);
        expected[2].setPixel(2, 2, 0xFF654321u);
        for (std::size_t i = 0; i < order.size(); ++i) {
            held[std::size_t(order[i])] = QImage();
            for (std::size_t j = i + 1; j < order.size(); ++j) {
                const int k = order[j];
                EXPECT_TRUE(samePixels(held[std::size_t(k)], expected[k]))
                    << "holder " << k << " after " << i + 1 << " let go";
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(FrozenPixels, OtherPicturesKeepOrdinaryCopyOnWrite)
{
    const QImage reference = numbered();
    const QImage frozen = frozenNumbered();
    // Pixels that do not start a frozen picture: inside one, or on the heap.
    const QImage inside(frozen.constBits() + frozen.bytesPerLine(), kWidth, kHeight - 1,
                        frozen.bytesPerLine(), QImage::Format_RGB32);
    for (const QImage &picture : {reference, inside}) {
        EXPECT_FALSE(isFrozen(picture));
        QImage image = picture;
        ownBeforeWriting(image);
        EXPECT_EQ(image.constBits(), picture.constBits());
        const QImage copy = writableCopy(picture);
        EXPECT_NE(copy.constBits(), picture.constBits());
        EXPECT_TRUE(samePixels(copy, picture));
    }
    EXPECT_TRUE(samePixels(frozen, reference));
}

// The first stroke on a surface showing a frozen picture, after start-up and
// after the screen drawing was wiped, leaves every pixel exact and copies
// only the pages it touched.
TEST(FrozenPixels, FirstStrokeOnASurfaceCopiesOnlyItsPages)
{
    const QImage reference = numbered();
    const QRect stroke(200, 100, 40, 8);
    const QRgb red = 0xFFFF0000u;
    QImage expected = reference.copy();
    draw(expected, [&](auto &t) { t.fill(stroke, red); });
    const QSize size(kWidth, kHeight);

    SurfaceBuffers b;
    (void)b.replace(frozenNumbered());
    ASSERT_TRUE(isFrozen(b.persistent()));
    for (const char *when : {"after start-up", "after the screen drawing was wiped"}) {
        SCOPED_TRACE(when);
        const QRegion drawn = b.draw(size, Layer::Screen,
                                     [&](auto &t) { t.fill(stroke, red); });
        EXPECT_EQ(drawn.boundingRect(), stroke);
        EXPECT_TRUE(samePixels(b.shown(), expected));
        EXPECT_TRUE(samePixels(b.persistent(), reference));
        EXPECT_TRUE(isFrozen(b.persistent()));
        // The stroke's rows, and those of the tile that wiping it copied
        // back: a few dozen of the picture's 586 pages.
        EXPECT_LE(ownPages(b.shown()), 2 * 64);
        EXPECT_TRUE(b.consistent());
        (void)b.restore(QRegion(QRect(QPoint(0, 0), size)));
        EXPECT_TRUE(samePixels(b.shown(), reference));
    }

    // Drawn into the persistent image itself, and cleared.
    const QRegion drawn = b.draw(size, Layer::Persistent, [&](auto &t) { t.fill(stroke, red); });
    EXPECT_EQ(drawn.boundingRect(), stroke);
    EXPECT_FALSE(isFrozen(b.persistent()));
    EXPECT_TRUE(samePixels(b.persistent(), expected));
    EXPECT_TRUE(samePixels(b.shown(), expected));
    EXPECT_LE(ownPages(b.persistent()), 2 * stroke.height());
    (void)b.replace(frozenNumbered());
    (void)b.clear();
    const QImage cleared = b.persistent();
    EXPECT_FALSE(isFrozen(cleared));
    EXPECT_EQ(cleared.pixel(0, 0), cleared.pixel(kWidth - 1, kHeight - 1));
}
