// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>

namespace platform {

// Copies `area` of `src` to the same place in `dst`, the rows shared out
// between several threads. Returns false, copying nothing, unless `src` is
// RGB32 and `dst` is RGB32 or ARGB32_Premultiplied with `area` inside both.
bool copyPixelsInParallel(QImage &dst, const QImage &src, const QRect &area);

// Has the system hand out the pages of `bytes` bytes at `data` now, on
// several threads, by writing zero to each page. For fresh memory only: it
// overwrites what is there.
void claimPagesInParallel(void *data, std::size_t bytes);

} // namespace platform
