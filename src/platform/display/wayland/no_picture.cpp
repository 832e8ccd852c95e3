// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/wayland/no_picture.h"

#include <QList>

namespace platform::wayland {

namespace {

constexpr int kMsPerMinute = 60000;

// The same opening as the save tool's message for a failed capture.
const char *const kCannotJa = "画面を取り込めませんでした。\n";
const char *const kCannotEn = "cannot take a picture of the screen: ";

// Names as the user knows them, for the entries of XDG_CURRENT_DESKTOP
// that differ from them.
struct KnownDesktop
{
    const char *entry;
    const char *name;
};
constexpr KnownDesktop kKnownDesktops[] = {{"KDE", "KDE Plasma"}, {"GNOME", "GNOME"}};

QString orGeneric(const QString &desktop, const char *generic)
{
    return desktop.isEmpty() ? QString::fromUtf8(generic) : desktop;
}

// The desktop as the subject of a Japanese sentence: a name in Latin
// letters stands apart from the particle after it.
QString subjectJa(const QString &desktop)
{
    return desktop.isEmpty() ? QString::fromUtf8("デスクトップ") : desktop + QLatin1Char(' ');
}

NoPictureText kwinRefused(const QString &program)
{
    return {QString::fromUtf8(
                "KDE Plasma が、このプログラム（%1）に画面を渡すことを断りました。"
                "KDE Plasma は、インストールされた Torvelin にだけ画面を渡します。"
                "アプリケーションメニューの Torvelin から、またはインストール先のパス"
                "（/usr/bin/torvelin など）で起動してください。")
                .arg(program),
            QStringLiteral("KDE Plasma refused to give one to this program (%1); it gives "
                           "pictures only to the installed Torvelin. Start Torvelin from the "
                           "application menu, or by its installed path (such as "
                           "/usr/bin/torvelin).")
                .arg(program)
                .toUtf8()};
}

NoPictureText portalRefused(const QString &desktop)
{
    return {QString::fromUtf8(
                "%1が画面の取り込みを断りました。許可しないという答えは保存されていて、"
                "起動するたびに使われます。もう一度尋ねられるようにするには、保存された"
                "答えを消してください（手順は README の「Requirements」にあります）。")
                .arg(subjectJa(desktop)),
            QStringLiteral("%1 refused to give one (on GNOME, \"Allow Applications to Take "
                           "Screenshots?\" was answered \"Deny\", and the answer is kept). To be "
                           "asked again, remove the kept answer as the README says "
                           "(Requirements).")
                .arg(orGeneric(desktop, "the desktop"))
                .toUtf8()};
}

NoPictureText portalUnanswered(const QString &desktop)
{
    const int minutes = PortalSource::kAnswerLimitMs / kMsPerMinute;
    return {QString::fromUtf8(
                "%1が、画面の取り込みの求めに %2 分以内に答えませんでした。"
                "画面の取り込みを許可するか尋ねられていたら、もう一度起動して答えてください。")
                .arg(subjectJa(desktop))
                .arg(minutes),
            QStringLiteral("%1 did not answer the request for one within %2 minutes. If it "
                           "asked whether to allow screenshots (on GNOME, \"Allow Applications "
                           "to Take Screenshots?\"), start Torvelin again and answer.")
                .arg(orGeneric(desktop, "the desktop"))
                .arg(minutes)
                .toUtf8()};
}

NoPictureText noneOffered(const QString &desktop)
{
    const QString ja = desktop.isEmpty() ? QString::fromUtf8("このデスクトップ")
                                         : QString::fromUtf8("このデスクトップ（%1）").arg(desktop);
    const QString en = desktop.isEmpty() ? QStringLiteral("this desktop")
                                         : QStringLiteral("this desktop (%1)").arg(desktop);
    return {QString::fromUtf8(
                "%1には、Torvelin が使える画面の取り込み方法がありません（wlroots の画面コピー、"
                "KWin のスクリーンショット、デスクトップポータル）。デスクトップポータル"
                "（xdg-desktop-portal とデスクトップ用のバックエンド）をインストールするか、"
                "X11 のセッションで起動してください。")
                .arg(ja),
            QStringLiteral("%1 offers none of the ways Torvelin knows (wlroots screen copies, "
                           "KWin's screenshot interface, the desktop portal). Install the "
                           "desktop portal (xdg-desktop-portal with the desktop's back-end), or "
                           "start Torvelin in an X11 session.")
                .arg(en)
                .toUtf8()};
}

} // namespace

NoPictureCause noPictureCause(bool kwinRefused, PortalSource::Outcome portal)
{
    if (kwinRefused)
        return NoPictureCause::KWinRefused;
    switch (portal) {
    case PortalSource::Outcome::Refused:
        return NoPictureCause::PortalRefused;
    case PortalSource::Outcome::Unanswered:
        return NoPictureCause::PortalUnanswered;
    case PortalSource::Outcome::Pictured:
    case PortalSource::Outcome::Unavailable:
        break;
    }
    return NoPictureCause::NoneOffered;
}

QString desktopName(const QByteArray &currentDesktop)
{
    const QList<QByteArray> entries = currentDesktop.split(':');
    for (const KnownDesktop &known : kKnownDesktops)
        if (entries.contains(known.entry))
            return QString::fromUtf8(known.name);
    for (const QByteArray &entry : entries)
        if (!entry.trimmed().isEmpty())
            return QString::fromUtf8(entry.trimmed());
    return {};
}

NoPictureText noPictureText(NoPictureCause cause, const QString &desktop, const QString &program)
{
    NoPictureText text;
    switch (cause) {
    case NoPictureCause::KWinRefused:
        text = kwinRefused(program);
        break;
    case NoPictureCause::PortalRefused:
        text = portalRefused(desktop);
        break;
    case NoPictureCause::PortalUnanswered:
        text = portalUnanswered(desktop);
        break;
    case NoPictureCause::NoneOffered:
        text = noneOffered(desktop);
        break;
    }
    text.message.prepend(QString::fromUtf8(kCannotJa));
    text.log.prepend(kCannotEn);
    return text;
}

} // namespace platform::wayland
