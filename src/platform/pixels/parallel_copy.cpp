// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pixels/parallel_copy.h"

#include "platform/pixels/frozen_pixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Below this many rows a thread's start costs more than it saves.
constexpr int kRowsPerThread = 128;
constexpr unsigned kMaxThreads = 8;

// Rows [from, to) of `area`; the pointers are the images' first rows. Raw
// pointers because QImage::scanLine, non-const, is not safe to call from
// several threads at once.
void copyRows(uchar *dst, qsizetype dstStride, const uchar *src, qsizetype srcStride,
              const QRect &area, int from, int to, bool opaque)
{
    const std::size_t bytes = std::size_t(area.width()) * 4;
    for (int y = from; y < to; ++y) {
        const auto *s = reinterpret_cast<const quint32 *>(src + y * srcStride) + area.x();
        auto *d = reinterpret_cast<quint32 *>(dst + y * dstStride) + area.x();
        if (!opaque) {
            std::memcpy(d, s, bytes);
            continue;
        }
        // The spare byte of an RGB32 pixel read from the screen need not be
        // 0xFF; as an alpha it must be.
        for (int x = 0; x < area.width(); ++x)
            d[x] = s[x] | 0xFF000000u;
    }
}

} // namespace

bool copyPixelsInParallel(QImage &dst, const QImage &src, const QRect &area)
{
    if (src.format() != QImage::Format_RGB32
        || (dst.format() != QImage::Format_RGB32
            && dst.format() != QImage::Format_ARGB32_Premultiplied)
        || !src.rect().contains(area) || !dst.rect().contains(area))
        return false;
    if (area.isEmpty())
        return true;
    const bool opaque = dst.format() == QImage::Format_ARGB32_Premultiplied;
    FrozenPixels::ownBeforeWriting(dst);
    uchar *to = dst.bits(); // detaches, once, before the threads start
    const uchar *from = src.constBits();
    const qsizetype toStride = dst.bytesPerLine();
    const qsizetype fromStride = src.bytesPerLine();
    const unsigned wanted = unsigned(std::max(1, area.height() / kRowsPerThread));
    const unsigned count = std::clamp(std::min(wanted, std::thread::hardware_concurrency()), 1u,
                                      kMaxThreads);
    std::vector<std::thread> workers;
    workers.reserve(count - 1);
    const int top = area.top();
    const int height = area.height();
    auto rowOf = [&](unsigned i) { return top + int(std::int64_t(height) * i / count); };
    for (unsigned i = 1; i < count; ++i) {
        auto rows = [&, i] {
            copyRows(to, toStride, from, fromStride, area, rowOf(i), rowOf(i + 1), opaque);
        };
        // Without a thread to spare the rows are copied here: slower, same pixels.
        try {
            workers.emplace_back(rows);
        } catch (const std::system_error &) {
            rows();
        }
    }
    copyRows(to, toStride, from, fromStride, area, rowOf(0), rowOf(1), opaque);
    for (std::thread &w : workers)
        w.join();
    return true;
}

void claimPagesInParallel(void *data, std::size_t bytes)
{
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kBytesPerThread = std::size_t(4) << 20;
    auto *base = static_cast<volatile char *>(data);
    const unsigned count = unsigned(std::clamp<std::size_t>(
        std::min<std::size_t>(bytes / kBytesPerThread, std::thread::hardware_concurrency()), 1,
        kMaxThreads));
    auto claim = [&](unsigned i) {
        const std::size_t from = bytes * i / count / kPage * kPage;
        const std::size_t to = i + 1 == count ? bytes : bytes * (i + 1) / count / kPage * kPage;
        for (std::size_t at = from; at < to; at += kPage)
            base[at] = 0;
    };
    std::vector<std::thread> workers;
    workers.reserve(count - 1);
    for (unsigned i = 1; i < count; ++i) {
        try {
            workers.emplace_back(claim, i);
        } catch (const std::system_error &) {
            claim(i);
        }
    }
    claim(0);
    for (std::thread &w : workers)
        w.join();
}

} // namespace platform
