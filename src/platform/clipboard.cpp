// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void putClipboardImage(const QImage &image)
{
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setImage(image, QClipboard::Clipboard);
}

QImage readClipboardImage()
{
    if (QClipboard *c = QGuiApplication::clipboard())
        return c->image(QClipboard::Clipboard);
    return {};
}

} // namespace platform
