// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <cstdint>

namespace platform {

// A colour as the windows store it: 0x00BBGGRR, red in the low byte.
// Values with the top bit set (0x800000nn) name a system colour, by its
// number in the low byte.
using Colour = std::uint32_t;

inline constexpr Colour kSystemColour = 0x80000000u; // the top bit
inline constexpr Colour kSystemWindowBackground = 0x80000005u;
inline constexpr Colour kSystemWindowText = 0x80000008u;
inline constexpr Colour kSystemButtonFace = 0x8000000Fu;

// RGB(r, g, b): channels above 255 count as 255. Channels below 0 count as 0,
// so a pointer left of or above the canvas still gives a valid colour.
constexpr Colour RGB(int r, int g, int b)
{
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    return Colour(clamp(r)) | (Colour(clamp(g)) << 8) | (Colour(clamp(b)) << 16);
}

constexpr int redOf(Colour c) { return int(c & 0xFF); }
constexpr int greenOf(Colour c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(Colour c) { return int((c >> 16) & 0xFF); }

// Resolves system colours to what this desktop shows for them.
Colour resolveColour(Colour c);
QColor toQColor(Colour c);
Colour fromQColor(const QColor &c);
Colour fromQRgb(QRgb rgb);

} // namespace platform
