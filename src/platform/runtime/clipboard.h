// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace platform {

// The system clipboard, as a picture.
void putClipboardImage(const QImage &image);
// The clipboard's picture now, or a null image when it holds none.
QImage readClipboardImage();

} // namespace platform
