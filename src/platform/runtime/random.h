// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace platform {

// The program's one uniform generator. Values lie in [0, 1).
class Random
{
public:
    static void seedFromClock();
    static void seed(std::uint64_t value); // for reproducible tests
    static float next();
};

} // namespace platform
