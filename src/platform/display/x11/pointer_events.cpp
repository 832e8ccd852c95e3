// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/pointer_events.h"

namespace platform::x11 {

namespace {

// Core protocol state bits.
constexpr std::uint16_t kShift = 1u << 0;
constexpr std::uint16_t kControl = 1u << 2;
constexpr std::uint16_t kMod1 = 1u << 3; // Alt on every usual keymap
constexpr std::uint16_t kMod4 = 1u << 6; // the Super/Meta key
constexpr std::uint16_t kButton1 = 1u << 8;
constexpr std::uint16_t kButton2 = 1u << 9;
constexpr std::uint16_t kButton3 = 1u << 10;

// Buttons 8 and up are the toolkit's back, forward and extra buttons, one
// bit each from BackButton on.
constexpr std::uint8_t kFirstExtra = 8;
// Button 31 shifts BackButton (0x8) by 23 places, to 0x4000000, the last button bit Qt defines; a
// higher number would leave that range.
constexpr std::uint8_t kLastExtra = 31;

constexpr Qt::MouseButtons kCoreButtons = Qt::LeftButton | Qt::MiddleButton | Qt::RightButton;

// Mapped bit by bit because the orders differ: the protocol counts left, middle, right, while Qt's
// bit for right comes before middle. A state of 0x500 gives left and right.
Qt::MouseButtons coreButtons(std::uint16_t state)
{
    Qt::MouseButtons held;
    if (state & kButton1)
        held |= Qt::LeftButton;
    if (state & kButton2)
        held |= Qt::MiddleButton;
    if (state & kButton3)
        held |= Qt::RightButton;
    return held;
}

} // namespace

bool isWheelButton(std::uint8_t detail)
{
    return detail >= 4 && detail <= 7;
}

Qt::MouseButton pointerButton(std::uint8_t detail)
{
    switch (detail) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    case 3: return Qt::RightButton;
    default: break;
    }
    if (detail < kFirstExtra || detail > kLastExtra)
        return Qt::NoButton;
    // Button 8 shifts by 0 and stays BackButton (0x8); button 9 shifts by 1 and becomes
    // ForwardButton (0x10).
    return Qt::MouseButton(unsigned(Qt::BackButton) << (detail - kFirstExtra));
}

// State bits without a match here, such as the lock keys and the held buttons, are dropped.
Qt::KeyboardModifiers pointerModifiers(std::uint16_t state)
{
    Qt::KeyboardModifiers mods;
    if (state & kShift)
        mods |= Qt::ShiftModifier;
    if (state & kControl)
        mods |= Qt::ControlModifier;
    if (state & kMod1)
        mods |= Qt::AltModifier;
    if (state & kMod4)
        mods |= Qt::MetaModifier;
    return mods;
}

// The state predates the press, so the button is added by hand: state 0x100 with a right press
// gives left and right. Only buttons the state cannot show are remembered in others_; NoButton
// changes nothing.
Qt::MouseButtons PointerButtons::pressed(std::uint16_t state, Qt::MouseButton button)
{
    if (!(kCoreButtons & button))
        others_ |= button;
    return coreButtons(state) | others_ | button;
}

Qt::MouseButtons PointerButtons::released(std::uint16_t state, Qt::MouseButton button)
{
    // For a core button this changes nothing, as others_ never holds one.
    others_ &= ~Qt::MouseButtons(button);
    // The state still shows the button being released, so it is masked out last: 0x500 with a
    // right release leaves left.
    return (coreButtons(state) | others_) & ~Qt::MouseButtons(button);
}

Qt::MouseButtons PointerButtons::moved(std::uint16_t state) const
{
    // Motion changes no button, so the state needs no correction here.
    return coreButtons(state) | others_;
}

} // namespace platform::x11
