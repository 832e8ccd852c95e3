// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_system.h"

#include <QList>

namespace app {

namespace {

bool supported(const QByteArray &name)
{
    return name == "xcb";
}

} // namespace

QByteArray chooseWindowSystem(const QByteArray &requested)
{
    QList<QByteArray> kept;
    for (const QByteArray &entry : requested.split(';')) {
        // "name:option=value,...": the options are settings of one program,
        // not the desktop's choice of window system.
        const QByteArray name = entry.left(entry.indexOf(':')).trimmed();
        if (supported(name) && !kept.contains(name))
            kept.append(name);
    }
    return kept.isEmpty() ? QByteArrayLiteral("xcb") : kept.join(';');
}

} // namespace app
