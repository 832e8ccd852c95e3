// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures in shared memory are looked up by their pixels, from wherever
// their last holder lets go, the program's very end included.

#include <gtest/gtest.h>

#include <array>

// Xlib last: its macros clash with the test framework's names.
#include "platform/display/x11/shared_pictures.h"

namespace {

std::array<unsigned char, 64> pixels;

// Made before any picture is noted, like any static of the program that
// comes to hold a capture (the early grab's): it goes after everything made
// later, and lets go of its picture then.
struct LastHolder
{
    bool holding = false;
    ~LastHolder()
    {
        if (holding)
            platform::x11::forgetSharedPicture(pixels.data());
    }
} lastHolder;

TEST(SharedPictures, APictureHeldUntilTheProgramEndsIsForgottenSafely)
{
    platform::x11::noteSharedPicture(pixels.data(), pixels.size(), -1);
    // Without a display nothing is attached, whatever is noted.
    EXPECT_EQ(platform::x11::attachedSegment(nullptr, pixels.data()), nullptr);
    lastHolder.holding = true;
    // The check is the program's end: forgetting after the lookup's own
    // statics were destroyed would touch freed memory (the sanitizer build
    // reports it and the test fails).
}

TEST(SharedPictures, AForgottenPictureIsForgottenOnceMore)
{
    std::array<unsigned char, 16> other{};
    platform::x11::noteSharedPicture(other.data(), other.size(), -1);
    platform::x11::forgetSharedPicture(other.data());
    platform::x11::forgetSharedPicture(other.data()); // no longer known: nothing to do
    EXPECT_EQ(platform::x11::attachedSegment(nullptr, other.data()), nullptr);
}

} // namespace
