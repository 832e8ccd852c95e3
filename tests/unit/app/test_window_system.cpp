// SPDX-License-Identifier: GPL-3.0-or-later
// Which window system the program asks Qt for, from what the desktop names.

#include "app/window_system.h"

#include <gtest/gtest.h>

// No session flag is passed here, and the first row shows that the default acts as outside a
// Wayland session: an empty request gives xcb.
TEST(WindowSystem, KeepsOnlyWhatTheDesktopNamesAndWeSupport)
{
    struct Case
    {
        const char *requested;
        const char *chosen;
    };
    // Options after a colon and surrounding spaces are dropped, unsupported names fall out of the
    // list, and repeats collapse to one. When nothing is left, as with ";;" or "offscreen", the
    // answer falls back to xcb.
    const Case cases[] = {
        {"", "xcb"},
        {"xcb", "xcb"},
        {"xcb:nomultiscreen", "xcb"},
        {" xcb ", "xcb"},
        {"offscreen", "xcb"},
        {"minimal", "xcb"},
        {"vnc:size=800x600", "xcb"},
        {"eglfs;xcb", "xcb"},
        {"xcb;xcb", "xcb"},
        {";;", "xcb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::chooseWindowSystem(c.requested), QByteArray(c.chosen)) << c.requested;
}

TEST(WindowSystem, RunsOnTheCompositorInAWaylandSessionUnlessTheDesktopNamesX11)
{
    struct Case
    {
        const char *requested;
        bool waylandSession;
        const char *chosen;
    };
    // The session flag decides whether wayland may stay in the answer. "wayland;xcb" keeps both
    // names and their order inside a session but shrinks to xcb outside one, and "wayland-egl" is
    // reduced to plain wayland.
    const Case cases[] = {
        {"", true, "wayland"},
        {"offscreen", true, "wayland"},
        {"xcb", true, "xcb"},
        {"wayland;xcb", true, "wayland;xcb"},
        {"xcb;wayland", true, "xcb;wayland"},
        {"wayland-egl", true, "wayland"},
        {"wayland", false, "xcb"},
        {"wayland;xcb", false, "xcb"},
        {"", false, "xcb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::chooseWindowSystem(c.requested, c.waylandSession), QByteArray(c.chosen))
            << c.requested << " in a Wayland session: " << c.waylandSession;
}

TEST(WindowSystem, ChoosesCorePointerEventsOnX11UnlessTheUserChose)
{
    struct Case
    {
        const char *platforms;
        // An unset value differs from an empty one: nullopt means the user chose nothing, while an
        // empty string counts as a choice and comes back unchanged.
        std::optional<QByteArray> user;
        std::optional<QByteArray> setting;
    };
    // With no user value, xcb anywhere in the list gives "1", and wayland alone gives no setting.
    // A user's "0" turns into no setting on either platform; the other user values pass through as
    // they are.
    const Case cases[] = {
        {"xcb", std::nullopt, QByteArray("1")},
        {"wayland;xcb", std::nullopt, QByteArray("1")},
        {"xcb;wayland", std::nullopt, QByteArray("1")},
        {"wayland", std::nullopt, std::nullopt},
        {"xcb", QByteArray("0"), std::nullopt},
        {"xcb", QByteArray("1"), QByteArray("1")},
        {"xcb", QByteArray(""), QByteArray("")},
        {"xcb", QByteArray("yes"), QByteArray("yes")},
        {"wayland", QByteArray("1"), QByteArray("1")},
        {"wayland", QByteArray("0"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::xinput2Setting(c.platforms, c.user), c.setting)
            << c.platforms << " user " << (c.user ? c.user->constData() : "(not set)");
}
