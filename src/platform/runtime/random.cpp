// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/random.h"

#include <chrono>
#include <random>

namespace platform {

namespace {
std::mt19937 &engine()
{
    static std::mt19937 e(12345u);
    return e;
}
} // namespace

void Random::seedFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    engine().seed(std::uint32_t(now ^ (now >> 32)));
}

void Random::seed(std::uint64_t value)
{
    engine().seed(std::uint32_t(value ^ (value >> 32)));
}

float Random::next()
{
    // 24 random bits give every float in [0, 1) with 2^-24 spacing; never 1.0.
    return float(engine()() >> 8) * (1.0f / 16777216.0f);
}

} // namespace platform
