// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/visual_colours.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform::x11 {

namespace {

// The most entries a table of a colour's part holds: 16 bits.
constexpr unsigned long kMostEntries = 1ul << 16;

// The server's 16-bit intensities to the picture's 8, to the nearest.
std::uint8_t eightBits(unsigned short level)
{
    // Adding 32767, half the divisor, before the division rounds to the nearest: level 1000 gives
    // 287767 / 65535 = 4, where plain truncation would give 3. The largest sum, for level 65535,
    // is 16744192 and fits in 32 bits.
    return std::uint8_t((unsigned(level) * 255u + 32767u) / 65535u);
}

// The pixel values of a row, read straight where the image holds them in
// this machine's byte order, else through Xlib.
template <typename Word>
void readRow(const XImage *image, int y, unsigned long *values)
{
    const char *row = image->data + std::size_t(y) * std::size_t(image->bytes_per_line);
    for (int x = 0; x < image->width; ++x) {
        // Copied through memcpy, as the row is plain bytes with no promise of alignment for Word.
        Word w;
        std::memcpy(&w, row + std::size_t(x) * sizeof(Word), sizeof(Word));
        values[x] = w;
    }
}

// Fills one value for each pixel of the image's full width, so `values` must have room for
// image->width entries.
void readPixels(XImage *image, int y, unsigned long *values)
{
    const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    // A pixel of one byte has no byte order, so 8 bits are read directly either way.
    const bool direct = image->byte_order == native || image->bits_per_pixel == 8;
    if (direct && image->bits_per_pixel == 32)
        return readRow<std::uint32_t>(image, y, values);
    if (direct && image->bits_per_pixel == 16)
        return readRow<std::uint16_t>(image, y, values);
    if (image->bits_per_pixel == 8)
        return readRow<std::uint8_t>(image, y, values);
    // What is left, such as packed 24-bit pixels or words in the other byte order, takes a slower
    // call per pixel.
    for (int x = 0; x < image->width; ++x)
        values[x] = XGetPixel(image, x, y);
}

} // namespace

// Judges by class, depth and masks alone; the colormap's contents are not looked at, unlike in
// query().
bool plainRgbVisual(const Visual *visual, int depth)
{
    return visual && visual->c_class == TrueColor && (depth == 24 || depth == 32)
        && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00
        && visual->blue_mask == 0xFF;
}

// With mask 0xF800 and shift 11, pixel 0xFFE0 selects entry 31. A part that was never filled has
// no levels and gives 0.
std::uint8_t VisualColours::Part::level(unsigned long pixel) const
{
    const unsigned long value = (pixel & mask) >> shift;
    return value < levels.size() ? levels[value] : 0;
}

// Reads the colormap once into tables, which later changes to that colormap do not reach. Gives
// nullopt for a visual it cannot describe.
std::optional<VisualColours> VisualColours::query(Display *dpy, const Visual *visual, int depth,
                                                  Colormap colormap)
{
    if (!visual || depth <= 0 || depth > 32)
        return std::nullopt;
    VisualColours out;
    const int kind = visual->c_class;
    out.decomposed_ = kind == TrueColor || kind == DirectColor;
    std::vector<XColor> colours;
    if (out.decomposed_) {
        Part *parts[] = {&out.red_, &out.green_, &out.blue_};
        const unsigned long masks[] = {visual->red_mask, visual->green_mask, visual->blue_mask};
        unsigned long entries = 0;
        for (int i = 0; i < 3; ++i) {
            // Must come before the shift is used: an empty mask has no lowest bit, and countr_zero
            // would give the full width of the type.
            if (masks[i] == 0)
                return std::nullopt;
            parts[i]->mask = masks[i];
            parts[i]->shift = std::countr_zero(masks[i]);
            const unsigned long most = masks[i] >> parts[i]->shift;
            // A single run of bits plus one is a power of two: 0xF800 shifts down to 31, and 32
            // has one bit set. Mask 0x5 gives 6, with two bits set, and is refused.
            if (most >= kMostEntries || std::popcount(most + 1) != 1)
                return std::nullopt; // wider than 16 bits, or not one run of bits
            entries = std::max(entries, most + 1);
        }
        colours.resize(entries);
        // One query serves all three parts: pixel i carries i in each, held at the part's maximum
        // where it is narrower. With 5, 6 and 5 bits there are 64 entries, and i = 40 asks for red
        // 31, green 40, blue 31.
        for (unsigned long i = 0; i < entries; ++i) {
            unsigned long pixel = 0;
            for (const Part *p : parts)
                pixel |= std::min(i, p->mask >> p->shift) << p->shift;
            colours[i].pixel = pixel;
        }
    } else {
        if (depth > 16 || visual->map_entries <= 0)
            return std::nullopt;
        // A pixel value beyond the colormap's entries shows black.
        const unsigned long entries = std::min(1ul << depth, (unsigned long)visual->map_entries);
        colours.resize(entries);
        for (unsigned long i = 0; i < entries; ++i)
            colours[i].pixel = i;
    }
    if (!XQueryColors(dpy, colormap, colours.data(), int(colours.size())))
        return std::nullopt;
    if (out.decomposed_) {
        out.red_.levels.resize((out.red_.mask >> out.red_.shift) + 1);
        out.green_.levels.resize((out.green_.mask >> out.green_.shift) + 1);
        out.blue_.levels.resize((out.blue_.mask >> out.blue_.shift) + 1);
        bool identity = true;
        // The list is as long as the widest part's table, so the narrower parts skip the repeated
        // entries at its end.
        for (std::size_t i = 0; i < colours.size(); ++i) {
            if (i < out.red_.levels.size())
                out.red_.levels[i] = eightBits(colours[i].red);
            if (i < out.green_.levels.size())
                out.green_.levels[i] = eightBits(colours[i].green);
            if (i < out.blue_.levels.size())
                out.blue_.levels[i] = eightBits(colours[i].blue);
            // If any part lacks 256 entries, this turns false at i = 0, and the short circuit then
            // keeps later i from indexing past a shorter table.
            identity = identity && out.red_.levels.size() == 256 && out.red_.levels[i] == i
                && out.green_.levels.size() == 256 && out.green_.levels[i] == i
                && out.blue_.levels.size() == 256 && out.blue_.levels[i] == i;
        }
        // The masks count too: with red and blue swapped, the levels could still all map to
        // themselves.
        out.plainRgb_ = identity && out.red_.mask == 0xFF0000 && out.green_.mask == 0xFF00
            && out.blue_.mask == 0xFF;
    } else {
        out.table_.reserve(colours.size());
        for (const XColor &c : colours)
            out.table_.push_back(qRgb(eightBits(c.red), eightBits(c.green), eightBits(c.blue)));
    }
    return out;
}

QRgb VisualColours::colour(unsigned long pixel) const
{
    if (decomposed_)
        return qRgb(red_.level(pixel), green_.level(pixel), blue_.level(pixel));
    return pixel < table_.size() ? table_[pixel] : qRgb(0, 0, 0);
}

// Writes QRgb values straight into the rows, so `out` must have a 32-bit format. Only the area
// both images share is written.
void VisualColours::convert(XImage *image, QImage &out) const
{
    // Sized by the image, not by the narrower of the two, because readPixels always fills a whole
    // image row.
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
