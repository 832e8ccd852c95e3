// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/session_bus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

namespace platform {

namespace {

constexpr char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address of no transport: libdbus and GLib both fail to connect to it
// at once, and neither autolaunches while the variable is set.
constexpr char kNoBus[] = "disabled:";

// The bus a user session (systemd's, for example) keeps at a fixed place;
// libdbus and GLib look there before they autolaunch.
bool userBusRuns()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat st {};
    return ::stat((runtime + "/bus").constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

void useOnlyAnnouncedSessionBus()
{
    if (!qEnvironmentVariableIsEmpty(kAddressVariable) || userBusRuns())
        return;
    qputenv(kAddressVariable, kNoBus);
}

} // namespace platform
