// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_system.h"

#include <QList>

namespace app {

namespace {

// Compares the bare name exactly, case included, so the caller strips options and spaces first.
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
        // With "wayland:a=1; xcb;xcb" in a Wayland session the names are "wayland", "xcb" and
        // "xcb"; the repeat is dropped, giving "wayland;xcb".
        const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed();
        if (supported(name, waylandSession) && !kept.contains(name))
            kept.append(name);
    }
    // An empty request also ends here: split yields one empty entry, which supported() rejects.
    if (kept.isEmpty())
        return waylandSession ? QByteArrayLiteral("wayland") : QByteArrayLiteral("xcb");
    return kept.join(';');
}

std::optional<QByteArray> xinput2Setting(const QByteArray &platforms,
                                         const std::optional<QByteArray> &userValue)
{
    // Tested before the platforms, so a user's own value survives even where "xcb" is not in the
    // list.
    if (userValue)
        return *userValue == "0" ? std::nullopt : userValue;
    if (!platforms.split(';').contains("xcb"))
        return std::nullopt;
    return QByteArrayLiteral("1");
}

void choosePointerEvents(const QByteArray &platforms)
{
    constexpr const char *kName = "QT_XCB_NO_XI2";
    std::optional<QByteArray> user;
    // qgetenv gives an empty array for an unset variable and an empty one alike; this test keeps
    // the two apart.
    if (qEnvironmentVariableIsSet(kName))
        user = qgetenv(kName);
    if (const auto value = xinput2Setting(platforms, user))
        qputenv(kName, *value);
    else
        qunsetenv(kName);
}

} // namespace app
