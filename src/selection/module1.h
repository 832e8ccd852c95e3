// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The save tool's rectangle: its state lives for the whole run.
namespace Module1 {

inline std::int16_t SelActive = 0; // -1 while a lifted rectangle exists
inline float SelX = 0;
inline float SelY = 0;
inline float SelW = 0;
inline float SelH = 0;
inline float GrabX = 0;
inline float GrabY = 0;

// Back to no rectangle, as at start-up.
void Reset();

// What the pointer did: pressed, moved or released.
enum Phase : std::int32_t { PhasePress = 1, PhaseMove = 2, PhaseRelease = 3 };

// phase: a Phase. button: 1 left, 2 right, 4 middle (for moves, the sum of
// the buttons held).
void TrackSelection(float x, float y, std::int32_t phase, std::int16_t button);

} // namespace Module1
