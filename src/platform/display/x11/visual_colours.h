// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Xlib after Qt: its macros clash with Qt's names.
#include <QImage>

#include "platform/display/x11/resources.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::x11 {

// Whether the pixel values of `visual` (of depth `depth`) are 0x00RRGGBB by
// definition: fixed ramps of 8 bits each, the layout of the program's
// pictures. Any other visual's pixels must be converted both ways.
bool plainRgbVisual(const Visual *visual, int depth);

// The colour each pixel value of a TrueColor visual stands for, as the
// server shows it: the colour's parts lie in bit fields, and each part's
// levels are read from the colormap (one request), not assumed to be even
// steps. Screens of the other classes are refused before the program
// starts (see displayProblem), so only TrueColor is read.
class VisualColours
{
public:
    // The colours of `visual` through `colormap`; none for a visual whose
    // pixels this cannot read (not TrueColor, parts wider than 16 bits).
    static std::optional<VisualColours> query(Display *dpy, const Visual *visual, int depth,
                                              Colormap colormap);

    QRgb colour(unsigned long pixel) const;

    // `image`'s pixels as colours, one row at a time into `out` (of the
    // image's size, QImage::Format_RGB32).
    void convert(XImage *image, QImage &out) const;

private:
    struct Part
    {
        unsigned long mask = 0;
        int shift = 0;
        std::vector<std::uint8_t> levels; // by the field's value
        std::uint8_t level(unsigned long pixel) const;
        // False for a field this cannot read.
        bool take(unsigned long fieldMask);
    };

    std::vector<XColor> entries() const;
    void keep(const std::vector<XColor> &colours);

    Part red_, green_, blue_;
};

} // namespace platform::x11
