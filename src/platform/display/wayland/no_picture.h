// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/display/wayland/portal_source.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform::wayland {

// Why no way of taking pictures of the screen gave one: what the user is
// told depends on who said no, or that nobody answered.
enum class NoPictureCause {
    KWinRefused,      // KWin answered that this program may not take pictures
    PortalRefused,    // the portal answered no (on GNOME: the user, or a kept "Deny")
    PortalUnanswered, // the portal did not answer in time
    NoneOffered,      // nothing on this desktop offers pictures of the screen
};

// The cause to report, from what each way answered. KWin's refusal comes
// first: on KDE Plasma starting the installed program mends it, whatever
// the portal said.
NoPictureCause noPictureCause(bool kwinRefused, PortalSource::Outcome portal);

// The desktop's name for messages, from XDG_CURRENT_DESKTOP ("KDE",
// "ubuntu:GNOME", ...); empty when it names none.
QString desktopName(const QByteArray &currentDesktop);

// The data folders a desktop finds applications in, in its order:
// XDG_DATA_HOME (~/.local/share), then XDG_DATA_DIRS (/usr/local/share and
// /usr/share when unset).
QStringList desktopDataDirs();

// The installed program, as the first torvelin.desktop in `dataDirs` names
// it (the first word of its Exec): what KDE Plasma compares the running
// program with. Empty when no entry is installed.
QString installedProgram(const QStringList &dataDirs);

// Who is told what happened.
struct NoPictureScene
{
    QString desktop;   // the desktop's name (desktopName()); may be empty
    QString program;   // the running program's path
    QString installed; // installedProgram(); may be empty
};

// What the user is told: `message` in the program's own language for its
// message box, `log` the same in English for stderr.
struct NoPictureText
{
    QString message;
    QByteArray log;
};
NoPictureText noPictureText(NoPictureCause cause, const NoPictureScene &scene);

} // namespace platform::wayland
