// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_system.h"

#include <QList>

namespace app {

namespace {

bool supported(const QByteArray &name, bool waylandSession)
{
    return name == "xcb" || (waylandSession && name == "wayland");
}

} // namespace

QByteArray chooseWindowSystem(const QByteArray &requested, bool waylandSession)
{
    QList<QByteArray> kept;
    for (const QByteArray &entry : requested.split(';')) {
        // "name:option=value,...": the options are settings of one program,
        // not the desktop's choice of window system.
        const qsizetype colon = entry.indexOf(':');
        const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed();
        if (supported(name, waylandSession) && !kept.contains(name))
            kept.append(name);
    }
    if (kept.isEmpty())
        return waylandSession ? QByteArrayLiteral("wayland") : QByteArrayLiteral("xcb");
    return kept.join(';');
}

} // namespace app
