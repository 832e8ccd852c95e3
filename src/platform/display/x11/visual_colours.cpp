// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/visual_colours.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform::x11 {

namespace {

// The most levels a colour's part may have: 16 bits.
constexpr unsigned long kMostEntries = 1ul << 16;

// The server's 16-bit intensities to the picture's 8, to the nearest.
std::uint8_t eightBits(unsigned short level)
{
    return std::uint8_t((unsigned(level) * 255u + 32767u) / 65535u);
}

// The pixel values of a row, read straight where the image holds them in
// this machine's byte order, else through Xlib.
template <typename Word>
void readRow(const XImage *image, int y, unsigned long *values)
{
    const char *row = image->data + std::size_t(y) * std::size_t(image->bytes_per_line);
    for (int x = 0; x < image->width; ++x) {
        Word w;
        std::memcpy(&w, row + std::size_t(x) * sizeof(Word), sizeof(Word));
        values[x] = w;
    }
}

void readPixels(XImage *image, int y, unsigned long *values)
{
    const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const bool direct = image->byte_order == native;
    if (direct && image->bits_per_pixel == 32)
        return readRow<std::uint32_t>(image, y, values);
    if (direct && image->bits_per_pixel == 16)
        return readRow<std::uint16_t>(image, y, values);
    for (int x = 0; x < image->width; ++x)
        values[x] = XGetPixel(image, x, y);
}

} // namespace

bool plainRgbVisual(const Visual *visual, int depth)
{
    return visual && visual->c_class == TrueColor && (depth == 24 || depth == 32)
        && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00
        && visual->blue_mask == 0xFF;
}

std::uint8_t VisualColours::Part::level(unsigned long pixel) const
{
    const unsigned long value = (pixel & mask) >> shift;
    return value < levels.size() ? levels[value] : 0;
}

bool VisualColours::Part::take(unsigned long fieldMask)
{
    mask = fieldMask;
    shift = mask ? std::countr_zero(mask) : 0;
    const unsigned long most = mask >> shift;
    // Wider than 16 bits, or not one run of bits: not a field this reads.
    return mask && most < kMostEntries && std::popcount(most + 1) == 1;
}

// The pixel values asked of the colormap: the value whose every part is i
// (or its largest), which gives each part's i-th level at once.
std::vector<XColor> VisualColours::entries() const
{
    const Part *parts[] = {&red_, &green_, &blue_};
    unsigned long count = 0;
    for (const Part *p : parts)
        count = std::max(count, (p->mask >> p->shift) + 1);
    std::vector<XColor> colours(count);
    for (unsigned long i = 0; i < count; ++i) {
        for (const Part *p : parts)
            colours[i].pixel |= std::min(i, p->mask >> p->shift) << p->shift;
    }
    return colours;
}

void VisualColours::keep(const std::vector<XColor> &colours)
{
    red_.levels.resize((red_.mask >> red_.shift) + 1);
    green_.levels.resize((green_.mask >> green_.shift) + 1);
    blue_.levels.resize((blue_.mask >> blue_.shift) + 1);
    for (std::size_t i = 0; i < red_.levels.size(); ++i)
        red_.levels[i] = eightBits(colours[i].red);
    for (std::size_t i = 0; i < green_.levels.size(); ++i)
        green_.levels[i] = eightBits(colours[i].green);
    for (std::size_t i = 0; i < blue_.levels.size(); ++i)
        blue_.levels[i] = eightBits(colours[i].blue);
}

std::optional<VisualColours> VisualColours::query(Display *dpy, const Visual *visual, int depth,
                                                  Colormap colormap)
{
    if (!visual || visual->c_class != TrueColor || depth <= 0 || depth > 32)
        return std::nullopt;
    VisualColours out;
    if (!out.red_.take(visual->red_mask) || !out.green_.take(visual->green_mask)
        || !out.blue_.take(visual->blue_mask))
        return std::nullopt;
    std::vector<XColor> colours = out.entries();
    XQueryColors(dpy, colormap, colours.data(), int(colours.size()));
    out.keep(colours);
    return out;
}

QRgb VisualColours::colour(unsigned long pixel) const
{
    return qRgb(red_.level(pixel), green_.level(pixel), blue_.level(pixel));
}

void VisualColours::convert(XImage *image, QImage &out) const
{
    std::vector<unsigned long> values(std::size_t(std::max(0, image->width)));
    const int height = std::min(image->height, out.height());
    const int width = std::min(image->width, out.width());
    for (int y = 0; y < height; ++y) {
        readPixels(image, y, values.data());
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = colour(values[std::size_t(x)]);
    }
}

} // namespace platform::x11
