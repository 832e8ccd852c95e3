// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/message_box.h"

#include "platform/runtime/window_stack.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
// The handler is created on first use and returned by reference, so setMessageBoxHandler can
// assign through it.
std::function<void(const QString &, MsgIcon)> &handler()
{
    static std::function<void(const QString &, MsgIcon)> h;
    return h;
}
} // namespace

void MsgBox(const QString &text, MsgIcon icon)
{
    // With a handler set, no window opens and the call returns as soon as the handler does.
    if (handler()) {
        handler()(text, icon);
        return;
    }
    QMessageBox box(icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QStringLiteral(" "), text, QMessageBox::Ok);
    keepAboveOthers(&box);
    execModal(&box);
}

// Passing an empty function brings the real box back.
void setMessageBoxHandler(std::function<void(const QString &, MsgIcon)> h)
{
    handler() = std::move(h);
}

} // namespace platform
