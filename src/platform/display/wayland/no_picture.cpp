// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/wayland/no_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>

namespace platform::wayland {

namespace {

// Turns the failure to get any picture of the screen into two texts, Japanese for the message box
// and English for the log. One step reduces the answers of KWin and the portal to a single cause;
// others gather the facts the texts need, from the desktop's environment values and from the
// installed desktop entry. The last step picks the text builder for that cause and puts the shared
// opening in front of what it returns. Nothing is remembered between calls, so the caller carries
// the cause and the scene from one step to the next.
constexpr int kMsPerMinute = 60000;
const char *const kDesktopEntry = "torvelin.desktop";

// The same opening as the save tool's message for a failed capture.
const char *const kCannotJa = "画面を取り込めませんでした。\n";
// The English texts below continue this sentence, and their "one" refers back to its "picture": a
// change of wording here has to fit each of them.
const char *const kCannotEn = "cannot take a picture of the screen: ";

// Names as the user knows them, for the entries of XDG_CURRENT_DESKTOP
// that differ from them.
struct KnownDesktop
{
    const char *entry;
    const char *name;
};
// Order decides when a list holds both entries: KDE is looked for first.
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

// As KDE Plasma compares paths: links resolved, where the file exists.
QString canonical(const QString &path)
{
    // canonicalFilePath() is empty for a file that does not exist; the path is then only tidied as
    // text ("/a/../b" becomes "/b"), with its links left as they are.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

// KDE Plasma's refusal, and what mends it: starting the installed program
// where one is installed elsewhere; installing it where none is; and where
// the installed entry names this very program, waiting for KWin to read a
// new entry (it does within seconds) or installing again over an entry
// from before it named the program by its absolute path.
NoPictureText kwinRefused(const NoPictureScene &scene)
{
    const QString refusedJa =
        QString::fromUtf8("KDE Plasma が、このプログラム（%1）に画面を渡すことを断りました。"
                          "KDE Plasma は、インストールされた Torvelin にだけ画面を渡します。")
            .arg(scene.program);
    const QString refusedEn = QStringLiteral("KDE Plasma refused to give one to this program "
                                             "(%1); it gives pictures only to the installed "
                                             "Torvelin. ")
                                  .arg(scene.program);
    // Only an absolute Exec can be compared with the running program. With /usr/bin/torvelin
    // installed and /home/me/build/torvelin running this is true; a bare "torvelin" makes it false
    // and leads to the last text.
    const bool elsewhere = QFileInfo(scene.installed).isAbsolute()
                           && canonical(scene.installed) != canonical(scene.program);
    // Here and below, arg() binds to the added sentence alone, before the join, so a "%1" inside
    // the program's path, already part of the first sentence, is not filled in.
    if (elsewhere)
        return {refusedJa
                    + QString::fromUtf8("アプリケーションメニューの Torvelin から、または"
                                        "インストールされたプログラム（%1）を起動してください。")
                          .arg(scene.installed),
                (refusedEn
                 + QStringLiteral("Start Torvelin from the application menu, or the installed "
                                  "program (%1).")
                       .arg(scene.installed))
                    .toUtf8()};
    // Empty also when the first entry found has no Exec in its main group.
    if (scene.installed.isEmpty())
        return {refusedJa
                    + QString::fromUtf8("Torvelin をインストールして（パッケージ、または "
                                        "cmake --install）、アプリケーションメニューから、"
                                        "またはインストール先のパスで起動してください。"),
                (refusedEn
                 + QStringLiteral("Install Torvelin (its package, or cmake --install), then "
                                  "start it from the application menu or by its installed "
                                  "path."))
                    .toUtf8()};
    // Left over: the entry names this same program, or names one without an absolute path.
    return {refusedJa
                + QString::fromUtf8("インストールされたデスクトップ項目（torvelin.desktop）を "
                                    "KDE Plasma がまだ読んでいないか、項目が古いものです。"
                                    "数秒後にもう一度起動してください。それでも断られるときは、"
                                    "Torvelin をインストールし直してください。"),
            (refusedEn
             + QStringLiteral("KDE Plasma has not read its installed desktop entry "
                              "(torvelin.desktop) yet, or the entry is out of date: start "
                              "Torvelin again in a few seconds, and if it is still refused, "
                              "install it again."))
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
    // Whole minutes, rounded down: a limit of 150000 ms would be told as 2. The number comes from
    // the class's constant, not from the limit a source was created with.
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
    // The brackets come with the name, so an unknown desktop leaves no empty pair in the sentence.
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
    // There is no default case, so that a compiler can warn here when an outcome is added without
    // a cause.
    switch (portal) {
    case PortalSource::Outcome::Refused:
        return NoPictureCause::PortalRefused;
    case PortalSource::Outcome::Unanswered:
        return NoPictureCause::PortalUnanswered;
    // Neither of these is a refusal or a silence, so both end as NoneOffered.
    case PortalSource::Outcome::Pictured:
    case PortalSource::Outcome::Unavailable:
        break;
    }
    return NoPictureCause::NoneOffered;
}

QString desktopName(const QByteArray &currentDesktop)
{
    const QList<QByteArray> entries = currentDesktop.split(':');
    // The known names are tried against the whole list before any entry is taken as it stands:
    // "ubuntu:GNOME" gives "GNOME", not "ubuntu", while "sway" matches nothing here and is
    // returned by the loop below.
    for (const KnownDesktop &known : kKnownDesktops)
        if (entries.contains(known.entry))
            return QString::fromUtf8(known.name);
    // An empty variable splits into one empty entry, which is skipped here, so the result is
    // empty.
    for (const QByteArray &entry : entries)
        if (!entry.trimmed().isEmpty())
            return QString::fromUtf8(entry.trimmed());
    return {};
}

QStringList desktopDataDirs()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // A variable set to nothing counts as unset, here and for the list below.
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    // Without skipping empty parts, a stray colon as in "/usr/share:" would add an empty folder,
    // and the search would look in /applications at the root.
    return QStringList{home} + dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString installedProgram(const QStringList &dataDirs)
{
    for (const QString &dir : dataDirs) {
        QFile entry(dir + QStringLiteral("/applications/") + QLatin1String(kDesktopEntry));
        // A missing or unreadable entry passes the search on to the next folder.
        if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inMainGroup = false;
        while (!entry.atEnd()) {
            const QString line = QString::fromUtf8(entry.readLine()).trimmed();
            // Each group header sets the flag anew, so an Exec in a later group, such as a desktop
            // action's, is not taken for the program's own.
            if (line.startsWith(QLatin1Char('[')))
                inMainGroup = line == QLatin1String("[Desktop Entry]");
            else if (inMainGroup && line.startsWith(QLatin1String("Exec=")))
                return QProcess::splitCommand(line.mid(5)).value(0);
        }
        // The first entry that opens settles the answer even without an Exec: it hides those of
        // the same name in later folders.
        return {};
    }
    return {};
}

NoPictureText noPictureText(NoPictureCause cause, const NoPictureScene &scene)
{
    NoPictureText text;
    switch (cause) {
    case NoPictureCause::KWinRefused:
        text = kwinRefused(scene);
        break;
    case NoPictureCause::PortalRefused:
        text = portalRefused(scene.desktop);
        break;
    case NoPictureCause::PortalUnanswered:
        text = portalUnanswered(scene.desktop);
        break;
    case NoPictureCause::NoneOffered:
        text = noneOffered(scene.desktop);
        break;
    }
    // The openings are added once, here, so the builders return only what follows them.
    text.message.prepend(QString::fromUtf8(kCannotJa));
    text.log.prepend(kCannotEn);
    return text;
}

} // namespace platform::wayland
