// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/display/wayland/portal_source.h"

#include <QByteArray>
#include <QString>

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

// What the user is told: `message` in the program's own language for its
// message box, `log` the same in English for stderr. `desktop` is the
// desktop's name (may be empty), `program` the path of the running program.
struct NoPictureText
{
    QString message;
    QByteArray log;
};
NoPictureText noPictureText(NoPictureCause cause, const QString &desktop, const QString &program);

} // namespace platform::wayland
