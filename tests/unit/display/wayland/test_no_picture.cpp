// SPDX-License-Identifier: GPL-3.0-or-later
// What the user is told when no way gives a picture of the screen: the
// cause chosen from what KWin and the portal answered, the desktop's name,
// and the words for each cause, in Japanese for the message box and in
// English for the log.

#include "platform/display/wayland/no_picture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using platform::PortalSource;
using platform::wayland::desktopName;
using platform::wayland::NoPictureCause;
using platform::wayland::noPictureCause;
using platform::wayland::noPictureText;

const QString kProgram = QStringLiteral("/home/user/build/torvelin");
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
    const std::pair<QByteArray, QString> cases[] = {
        {"KDE", QStringLiteral("KDE Plasma")},
        {"ubuntu:GNOME", QStringLiteral("GNOME")},
        {"GNOME-Classic:GNOME", QStringLiteral("GNOME")},
        {"sway", QStringLiteral("sway")},
        {"X-Cinnamon", QStringLiteral("X-Cinnamon")},
        {"", QString()},
        {":", QString()},
    };
    for (const auto &[variable, name] : cases)
        EXPECT_EQ(desktopName(variable), name) << variable.constData();
}

struct WordingCase
{
    NoPictureCause cause;
    QString desktop;
    std::vector<const char *> japanese; // each in the message box's text
    std::vector<const char *> english;  // each in the log line
};

TEST(NoPicture, EachCauseSaysWhoRefusedOrThatNoneAnsweredAndWhatToDo)
{
    using C = NoPictureCause;
    const QString kde = QStringLiteral("KDE Plasma");
    const QString gnome = QStringLiteral("GNOME");
    const WordingCase cases[] = {
        {C::KWinRefused, kde,
         {"KDE Plasma が、このプログラム（/home/user/build/torvelin）に画面を渡すことを断りました。",
          "インストールされた Torvelin にだけ", "アプリケーションメニュー", "インストール先のパス"},
         {"KDE Plasma refused to give one to this program (/home/user/build/torvelin)",
          "only to the installed Torvelin", "application menu", "installed path"}},
        {C::PortalRefused, gnome,
         {"GNOME が画面の取り込みを断りました。", "保存された答えを消してください", "README"},
         {"GNOME refused to give one", "remove the kept answer", "README"}},
        {C::PortalRefused, QString(),
         {"デスクトップが画面の取り込みを断りました。"},
         {"the desktop refused to give one"}},
        {C::PortalUnanswered, gnome,
         {"GNOME が、画面の取り込みの求めに 2 分以内に答えませんでした。", "もう一度起動して答えてください"},
         {"GNOME did not answer the request for one within 2 minutes", "start Torvelin again"}},
        {C::NoneOffered, QStringLiteral("sway"),
         {"このデスクトップ（sway）には、Torvelin が使える画面の取り込み方法がありません",
          "xdg-desktop-portal", "X11 のセッション"},
         {"this desktop (sway) offers none of the ways Torvelin knows", "xdg-desktop-portal",
          "X11 session"}},
        {C::NoneOffered, QString(),
         {"このデスクトップには、Torvelin が使える"},
         {"this desktop offers none of the ways"}},
    };
    std::set<QString> messages;
    for (const WordingCase &c : cases) {
        const auto text = noPictureText(c.cause, c.desktop, kProgram);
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
        EXPECT_EQ(text.message.contains(QString::fromUtf8("方法がありません")),
                  c.cause == C::NoneOffered)
            << where;
        messages.insert(text.message);
    }
    EXPECT_EQ(messages.size(), std::size(cases));
}

} // namespace
