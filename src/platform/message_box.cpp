// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/message_box.h"

#include "platform/wayland/screen_host.h"
#include "platform/wayland/wayland_display.h"
#include "platform/window_stack.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
// A function-local static is built on first use, so a handler can be set while other statics are
// still being initialised.
std::function<void(const QString &, MsgIcon)> &handler()
{
    static std::function<void(const QString &, MsgIcon)> h;
    return h;
}
} // namespace

void MsgBox(const QString &text, MsgIcon icon)
{
    // A set handler replaces the dialog: no box is created.
    if (handler()) {
        handler()(text, icon);
        return;
    }
    QMessageBox box(icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QStringLiteral(" "), text, QMessageBox::Ok);
    keepAboveOthers(&box);
    if (onWayland())
        host::execModal(&box);
    else
        box.exec();
}

void setMessageBoxHandler(std::function<void(const QString &, MsgIcon)> h)
{
    // An empty function brings the dialog back, as the test in MsgBox then fails.
    handler() = std::move(h);
}

} // namespace platform
