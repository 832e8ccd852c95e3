// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace platform {

enum class MsgIcon { None, Critical };

// A modal message box with an OK button and no title of its own.
void MsgBox(const QString &text, MsgIcon icon = MsgIcon::None);

// Tests answer message boxes without showing them.
void setMessageBoxHandler(std::function<void(const QString &, MsgIcon)> handler);

} // namespace platform
