// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// The benchmarks' screen: 3840 x 2160, filled with a pattern so that no two
// neighbouring pixels are alike and every copy really moves data.
namespace bench {

inline constexpr int kW = 3840;
inline constexpr int kH = 2160;

inline QImage picture4k()
{
    QImage img(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kW; ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return img;
}

} // namespace bench
