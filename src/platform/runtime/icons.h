// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

namespace platform {

// The icon held by the PNG picture at `path` (the program's own resources);
// an empty icon when there is none.
QIcon pngIcon(const QString &path);

} // namespace platform
