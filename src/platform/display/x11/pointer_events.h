// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the X server's core pointer events say, in the toolkit's terms. Free
// of X's headers: the numbers are the core protocol's.

#include <QtCore/qnamespace.h>

#include <cstdint>

namespace platform::x11 {

// Buttons 4 to 7 are the wheel's steps, not buttons.
bool isWheelButton(std::uint8_t detail);

// The button a press or release names; NoButton for the wheel and for
// numbers the toolkit has no button for.
Qt::MouseButton pointerButton(std::uint8_t detail);

// The modifiers a core event's state holds (before the event).
Qt::KeyboardModifiers pointerModifiers(std::uint16_t state);

// Which buttons are held after each event. The core state holds the first
// three buttons only (as they were before the event); the others are
// counted from their presses and releases.
class PointerButtons
{
public:
    Qt::MouseButtons pressed(std::uint16_t state, Qt::MouseButton button);
    Qt::MouseButtons released(std::uint16_t state, Qt::MouseButton button);
    Qt::MouseButtons moved(std::uint16_t state) const;

private:
    Qt::MouseButtons others_;
};

} // namespace platform::x11
