// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Saturates instead of overflowing, so a pointer far off any screen is safe.
inline std::int32_t roundHalfEven(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v); // default FE_TONEAREST is half-to-even
    if (r >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(r);
}

// Towards minus infinity, saturating like roundHalfEven.
inline std::int32_t floorToInt(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::floor(v);
    if (r >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(r);
}

// A double clamped into [lo, hi] before it becomes an integer; NaN gives
// lo. The pixel walks use these to keep far-off shapes within the image.
inline std::int64_t clampToInt(double v, std::int64_t lo, std::int64_t hi)
{
    if (!(v > double(lo)))
        return lo;
    if (!(v < double(hi)))
        return hi;
    return std::int64_t(v);
}

inline std::int64_t floorIn(double v, std::int64_t lo, std::int64_t hi)
{
    return clampToInt(std::floor(v), lo, hi);
}

inline std::int64_t ceilIn(double v, std::int64_t lo, std::int64_t hi)
{
    return clampToInt(std::ceil(v), lo, hi);
}

} // namespace platform
