// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <initializer_list>
#include <vector>

namespace platform {

// Calls `handler` for each event of the given types that reaches `watched`,
// before the object itself sees it. The watch lives as long as `owner` and
// `watched` both do; watching the same object again under the same
// `key` replaces the earlier watch instead of adding a second one, so code
// that runs on every show can set its watch up there. A handler returning
// true swallows the event.
void watchEvents(QObject *watched, std::initializer_list<QEvent::Type> types, QObject *owner,
                 std::function<bool(QEvent *)> handler, const char *key = nullptr);

// The same, for handlers that never swallow the event.
void onEvents(QObject *watched, std::initializer_list<QEvent::Type> types, QObject *owner,
              std::function<void(QEvent *)> handler, const char *key = nullptr);

} // namespace platform
