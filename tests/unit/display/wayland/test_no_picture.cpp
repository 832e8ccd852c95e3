// SPDX-License-Identifier: GPL-3.0-or-later
// What the user is told when no way gives a picture of the screen: the
// cause chosen from what KWin and the portal answered, the desktop's name,
// where the installed program is, and the words for each cause, in
// Japanese for the message box and in English for the log.

#include "platform/display/wayland/no_picture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using platform::PortalSource;
using platform::wayland::desktopName;
using platform::wayland::installedProgram;
using platform::wayland::NoPictureCause;
using platform::wayland::noPictureCause;
using platform::wayland::NoPictureScene;
using platform::wayland::noPictureText;

// The wording cases below spell these two paths out inside their expected sentences, so a change
// here has to be made there too. They differ so that a text naming the running program where the
// installed one belongs fails.
const QString kProgram = QStringLiteral("/home/user/build/torvelin");
const QString kInstalled = QStringLiteral("/opt/torvelin/bin/torvelin");
// Both openings are checked with startsWith for every cause. The Japanese one ends in a line
// break, so the cause starts on its own line in the message box, while the log stays on the same
// line.
const QString kOpeningJa = QString::fromUtf8("画面を取り込めませんでした。\n");
const QByteArray kOpeningEn = "cannot take a picture of the screen: ";

struct CauseCase
{
    bool kwinRefused;
    PortalSource::Outcome portal;
    NoPictureCause cause;
};

TEST(NoPicture, CauseIsKWinsRefusalFirstThenWhatThePortalAnswered)
{
    using O = PortalSource::Outcome;
    using C = NoPictureCause;
    // Both values of the flag are paired with the same four outcomes. A refusal by KWin wins even
    // over Pictured, and without one Pictured falls to NoneOffered just as Unavailable does.
    const CauseCase cases[] = {
        {true, O::Unavailable, C::KWinRefused},   {true, O::Refused, C::KWinRefused},
        {true, O::Unanswered, C::KWinRefused},    {true, O::Pictured, C::KWinRefused},
        {false, O::Refused, C::PortalRefused},    {false, O::Unanswered, C::PortalUnanswered},
        {false, O::Unavailable, C::NoneOffered},  {false, O::Pictured, C::NoneOffered},
    };
    for (const CauseCase &c : cases)
        EXPECT_EQ(noPictureCause(c.kwinRefused, c.portal), c.cause)
            << "KWin refused " << c.kwinRefused << ", portal " << int(c.portal);
}

TEST(NoPicture, DesktopIsNamedAsItsUsersKnowIt)
{
    // Each pair is a colon-separated list of names and the one name expected from it. KDE gets its
    // fuller name, sway and X-Cinnamon pass unchanged, and a list with nothing between its colons
    // gives an empty name.
    const std::pair<QByteArray, QString> cases[] = {
        {"KDE", QStringLiteral("KDE Plasma")},
        {"ubuntu:GNOME", QStringLiteral("GNOME")},
        {"GNOME-Classic:GNOME", QStringLiteral("GNOME")},
        {"sway", QStringLiteral("sway")},
        {"X-Cinnamon", QStringLiteral("X-Cinnamon")},
        {"", QString()},
        {":", QString()},
    };
    // A null and an empty QString compare equal, so the last two cases accept either.
    for (const auto &[variable, name] : cases)
        EXPECT_EQ(desktopName(variable), name) << variable.constData();
}

// An installed entry in `dir`/applications, with `lines` in it.
void writeEntry(const QString &dir, const QByteArray &lines)
{
    // A failed ASSERT here leaves only this helper. The calling test records the failure but runs
    // on, so its lookups may then fail as well.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/applications")));
    QFile entry(dir + QStringLiteral("/applications/torvelin.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The bytes reach the disk at the latest when entry is destroyed on return, which is before
    // the test looks anything up.
    entry.write(lines);
}

TEST(NoPicture, InstalledProgramIsTheFirstEntrysCommandInTheDesktopsOrder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    const QString local = root.filePath(QStringLiteral("local"));
    const QString system = root.filePath(QStringLiteral("system"));
    // This directory is never created, so it stands for a place in the search order without an
    // entry, which the lookup must pass over.
    const QString none = root.filePath(QStringLiteral("none"));
    const QString bare = root.filePath(QStringLiteral("bare"));
    // The second Exec belongs to an action group and must not replace the main one.
    writeEntry(local, "[Desktop Entry]\nName=Torvelin\nExec=/usr/local/bin/torvelin\n"
                      "[Desktop Action New]\nExec=/elsewhere/torvelin --new\n");
    // Quotes and the %U field code are part of the entry's syntax, so only /usr/bin/torvelin is
    // expected back.
    writeEntry(system, "[Desktop Entry]\nExec=\"/usr/bin/torvelin\" %U\n");
    // With the action group first, taking the first Exec in the file would give
    // /elsewhere/torvelin. The bare name is expected back as written, not resolved to a path.
    writeEntry(home, "[Desktop Action Other]\nExec=/elsewhere/torvelin\n"
                     "[Desktop Entry]\nExec=torvelin\n");
    writeEntry(bare, "[Desktop Entry]\nName=Torvelin\n[Desktop Action New]\nExec=/elsewhere/torvelin\n");
    // Swapping local and system changes the answer, which shows that the order of the list decides
    // and not the directory itself.
    const std::pair<QStringList, QString> cases[] = {
        {{none, local, system}, QStringLiteral("/usr/local/bin/torvelin")},
        {{none, system, local}, QStringLiteral("/usr/bin/torvelin")},
        {{home, local}, QStringLiteral("torvelin")}, // as an older install wrote it
        {{none}, QString()},
        {{bare, system}, QString()}, // the first entry hides the later ones
        {{}, QString()},
    };
    for (const auto &[dirs, program] : cases)
        EXPECT_EQ(installedProgram(dirs), program) << dirs.join(QLatin1Char(':')).toStdString();
}

struct WordingCase
{
    NoPictureCause cause;
    // The rows fill this in the order desktop name, running program, installed program. An empty
    // string means that the name or the installed program is not known.
    NoPictureScene scene;
    std::vector<const char *> japanese; // each in the message box's text
    std::vector<const char *> english;  // each in the log line
};

TEST(NoPicture, EachCauseSaysWhoRefusedOrThatNoneAnsweredAndWhatToDo)
{
    using C = NoPictureCause;
    const QString kde = QStringLiteral("KDE Plasma");
    const QString gnome = QStringLiteral("GNOME");
    // The three KWinRefused rows differ in what is installed: a program at another path is to be
    // started instead, none at all is to be installed, and a bare name leads to starting again or
    // reinstalling.
    const WordingCase cases[] = {
        {C::KWinRefused, {kde, kProgram, kInstalled},
         {"KDE Plasma が、このプログラム（/home/user/build/torvelin）に画面を渡すことを断りました。",
          "インストールされた Torvelin にだけ", "アプリケーションメニュー",
          "インストールされたプログラム（/opt/torvelin/bin/torvelin）を起動してください"},
         {"KDE Plasma refused to give one to this program (/home/user/build/torvelin)",
          "only to the installed Torvelin", "application menu",
          "the installed program (/opt/torvelin/bin/torvelin)"}},
        {C::KWinRefused, {kde, kProgram, QString()},
         {"KDE Plasma が、このプログラム（/home/user/build/torvelin）に", "Torvelin をインストールして",
          "cmake --install"},
         {"KDE Plasma refused", "Install Torvelin (its package, or cmake --install)"}},
        // An entry that names the program as older installs did, by name only.
        {C::KWinRefused, {kde, kInstalled, QStringLiteral("torvelin")},
         {"KDE Plasma が、このプログラム（/opt/torvelin/bin/torvelin）に", "数秒後にもう一度起動して",
          "インストールし直して"},
         {"KDE Plasma refused", "start Torvelin again in a few seconds", "install it again"}},
        {C::PortalRefused, {gnome, kProgram, QString()},
         {"GNOME が画面の取り込みを断りました。", "保存された答えを消してください", "README"},
         {"GNOME refused to give one", "remove the kept answer", "README"}},
        {C::PortalRefused, {QString(), kProgram, QString()},
         {"デスクトップが画面の取り込みを断りました。"},
         {"the desktop refused to give one"}},
        {C::PortalUnanswered, {gnome, kProgram, QString()},
         {"GNOME が、画面の取り込みの求めに 2 分以内に答えませんでした。", "もう一度起動して答えてください"},
         {"GNOME did not answer the request for one within 2 minutes", "start Torvelin again"}},
        {C::NoneOffered, {QStringLiteral("sway"), kProgram, QString()},
         {"このデスクトップ（sway）には、Torvelin が使える画面の取り込み方法がありません",
          "xdg-desktop-portal", "X11 のセッション"},
         {"this desktop (sway) offers none of the ways Torvelin knows", "xdg-desktop-portal",
          "X11 session"}},
        {C::NoneOffered, {QString(), kProgram, QString()},
         {"このデスクトップには、Torvelin が使える"},
         {"this desktop offers none of the ways"}},
    };
    std::set<QString> messages;
    for (const WordingCase &c : cases) {
        const auto text = noPictureText(c.cause, c.scene);
        // The English log line labels the failing row, since several rows share a cause.
        const std::string where = text.log.toStdString();
        EXPECT_TRUE(text.message.startsWith(kOpeningJa)) << where;
        EXPECT_TRUE(text.log.startsWith(kOpeningEn)) << where;
        for (const char *part : c.japanese)
            EXPECT_TRUE(text.message.contains(QString::fromUtf8(part)))
                << part << "\nnot in\n" << text.message.toStdString();
        for (const char *part : c.english)
            EXPECT_TRUE(text.log.contains(part)) << part << "\nnot in\n" << where;
        // The log is for anyone reading it, in plain ASCII.
        for (const char ch : text.log)
            EXPECT_TRUE(static_cast<unsigned char>(ch) < 0x80) << where;
        // Only a desktop that offers nothing is said to offer nothing.
        EXPECT_EQ(text.log.contains("offers none"), c.cause == C::NoneOffered) << where;
        // The same rule for the Japanese text, checked in both directions: the phrase must be
        // there for NoneOffered and absent for every other cause.
        EXPECT_EQ(text.message.contains(QString::fromUtf8("方法がありません")),
                  c.cause == C::NoneOffered)
            << where;
        messages.insert(text.message);
    }
    // Equal texts collapse in the set, so eight rows must leave eight messages. The two
    // PortalRefused rows differ only in the desktop's name, and would merge if the text ignored
    // it.
    EXPECT_EQ(messages.size(), std::size(cases));
}

} // namespace
