// SPDX-License-Identifier: GPL-3.0-or-later
// The X server's core pointer events in the toolkit's terms: buttons,
// buttons held and modifiers, as the pointer reader hands them on.

#include "platform/display/x11/pointer_events.h"

#include <gtest/gtest.h>

using namespace platform::x11;

namespace {

// Core protocol state bits.
constexpr std::uint16_t kShift = 0x1, kLock = 0x2, kControl = 0x4, kMod1 = 0x8, kMod2 = 0x10,
                        kMod4 = 0x40;
constexpr std::uint16_t kButton1 = 0x100, kButton2 = 0x200, kButton3 = 0x400, kButton4 = 0x800;

} // namespace

TEST(PointerEvents, ButtonsByNumber)
{
    struct Case
    {
        std::uint8_t detail;
        Qt::MouseButton button;
        bool wheel;
    };
    const Case cases[] = {
        {0, Qt::NoButton, false},
        {1, Qt::LeftButton, false},
        {2, Qt::MiddleButton, false},
        {3, Qt::RightButton, false},
        {4, Qt::NoButton, true},
        {5, Qt::NoButton, true},
        {6, Qt::NoButton, true},
        {7, Qt::NoButton, true},
        {8, Qt::BackButton, false},
        {9, Qt::ForwardButton, false},
        {10, Qt::ExtraButton3, false},
        {31, Qt::ExtraButton24, false},
        {32, Qt::NoButton, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pointerButton(c.detail), c.button) << int(c.detail);
        EXPECT_EQ(isWheelButton(c.detail), c.wheel) << int(c.detail);
    }
}

TEST(PointerEvents, ModifiersFromTheState)
{
    struct Case
    {
        std::uint16_t state;
        Qt::KeyboardModifiers mods;
    };
    const Case cases[] = {
        {0, Qt::NoModifier},
        {kShift, Qt::ShiftModifier},
        {kControl, Qt::ControlModifier},
        {kMod1, Qt::AltModifier},
        {kMod4, Qt::MetaModifier},
        // Caps and Num Lock are no modifiers; buttons held are none either.
        {kLock | kMod2 | kButton1, Qt::NoModifier},
        {kShift | kControl | kMod1, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointerModifiers(c.state), c.mods) << c.state;
}

TEST(PointerEvents, HeldButtonsFollowTheStateAndTheEvent)
{
    PointerButtons buttons;
    // The state is what was held before the event.
    EXPECT_EQ(buttons.pressed(0, Qt::LeftButton), Qt::MouseButtons(Qt::LeftButton));
    EXPECT_EQ(buttons.moved(kButton1), Qt::MouseButtons(Qt::LeftButton));
    EXPECT_EQ(buttons.pressed(kButton1, Qt::RightButton), Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(buttons.moved(kButton1 | kButton3), Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(buttons.released(kButton1 | kButton3, Qt::LeftButton),
              Qt::MouseButtons(Qt::RightButton));
    EXPECT_EQ(buttons.released(kButton3, Qt::RightButton), Qt::MouseButtons(Qt::NoButton));
    EXPECT_EQ(buttons.moved(0), Qt::MouseButtons(Qt::NoButton));
    // The middle button and the state's wheel bit.
    EXPECT_EQ(buttons.moved(kButton2 | kButton4), Qt::MouseButtons(Qt::MiddleButton));
}

TEST(PointerEvents, ButtonsTheStateLeavesOutAreCountedFromTheirEvents)
{
    PointerButtons buttons;
    EXPECT_EQ(buttons.pressed(0, Qt::BackButton), Qt::MouseButtons(Qt::BackButton));
    // Held on through moves and other presses, whatever the state says.
    EXPECT_EQ(buttons.moved(0), Qt::MouseButtons(Qt::BackButton));
    EXPECT_EQ(buttons.pressed(0, Qt::LeftButton), Qt::BackButton | Qt::LeftButton);
    EXPECT_EQ(buttons.released(kButton1, Qt::LeftButton), Qt::MouseButtons(Qt::BackButton));
    EXPECT_EQ(buttons.released(0, Qt::BackButton), Qt::MouseButtons(Qt::NoButton));
    EXPECT_EQ(buttons.moved(0), Qt::MouseButtons(Qt::NoButton));
}
