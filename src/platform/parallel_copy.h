#pragma once

#include <QImage>
#include <QRect>

namespace platform {

// Copies `area` of `src` to the same place in `dst`, the rows shared out
// between several threads. Returns false, copying nothing, unless `src` is
// RGB32 and `dst` is RGB32 or ARGB32_Premultiplied with `area` inside both.
bool copyPixelsInParallel(QImage &dst, const QImage &src, const QRect &area);

} // namespace platform
