// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegion>
#include <QtGlobal>

namespace platform {

// Remembers, for recent picture versions (QImage::cacheKey), which version
// they were made from and where they differ from it. A surface that is handed
// a later version of a picture it already shows can then copy and repaint just
// those areas instead of the whole picture.
namespace PictureHistory {

void record(qint64 from, qint64 to, const QRegion &changed);
// Where `to` differs from `from`, if the history links them; false otherwise.
bool changes(qint64 from, qint64 to, QRegion *out);
void clear();

} // namespace PictureHistory

} // namespace platform
