// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/surface/window_buffer.h"

#include "platform/backend/event_watch.h"

#include <QBackingStore>
#include <QWidget>

namespace platform {

namespace {

// The smallest buffer the toolkit keeps: an empty size would leave the old
// one in place.
constexpr QSize kReleased(1, 1);

} // namespace

void releaseBufferWhenHidden(QWidget *window)
{
    if (!window)
        return;
    onEvents(window, {QEvent::Hide}, window, [window](QEvent *) {
        // A child hidden with its window, or a window only minimised, keeps
        // its buffer: it is on its way back.
        if (!window->isWindow() || window->isVisible() || window->isMinimized())
            return;
        releaseBuffer(window);
    }, "platform.release-buffer");
}

void releaseBuffer(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    if (QBackingStore *store = window->backingStore(); store && store->size() != kReleased)
        store->resize(kReleased);
}

} // namespace platform
