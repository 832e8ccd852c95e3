// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers for reading back what a surface drew.

#include "platform/pixels/colour.h"
#include "platform/surface/surface.h"

#include <QImage>
#include <QString>

#include <memory>
#include <set>
#include <string>
#include <utility>

namespace testing_surface {

using platform::Colour;
using platform::Surface;
using Unit = Surface::Unit;
using Mode = Surface::LineMode;
using Pixel = std::pair<int, int>; // x, y
using Pixels = std::set<Pixel>;

inline constexpr Colour kWhite = 0x00FFFFFFu;
inline constexpr Colour kRed = 0x000000FFu;
inline constexpr Colour kBlue = 0x00FF0000u;
inline constexpr Colour kGreen = 0x0000FF00u;

inline QRgb rgb(Colour c)
{
    return platform::toQColor(c).rgb();
}

// A white surface of w x h pixels.
inline std::unique_ptr<Surface> makeSurface(int w, int h, Unit unit = Unit::Pixels,
                                            bool autoRedraw = true)
{
    auto s = std::make_unique<Surface>(unit);
    s->resize(w, h);
    s->setBackColor(kWhite);
    s->setAutoRedraw(autoRedraw);
    return s;
}

// Where `shown` differs from `want`: empty when it does not.
inline std::string differences(const QImage &shown, const QImage &want)
{
    if (shown.size() != want.size())
        return "a picture of another size";
    int count = 0;
    QPoint first;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if ((shown.pixel(x, y) | 0xFF000000u) != (want.pixel(x, y) | 0xFF000000u) && !count++)
                first = QPoint(x, y);
    if (!count)
        return {};
    return std::to_string(count) + " pixels, first at " + std::to_string(first.x()) + ","
           + std::to_string(first.y()) + ": " + QString::number(shown.pixel(first), 16).toStdString()
           + " for " + QString::number(want.pixel(first), 16).toStdString();
}

// The pixels of `image` in colour c.
inline Pixels pixelsOf(const QImage &image, Colour c)
{
    Pixels out;
    const QRgb want = rgb(c);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == want)
                out.insert({x, y});
    return out;
}

// Every pixel that is not the white background.
inline Pixels inked(const QImage &image)
{
    Pixels out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != rgb(kWhite))
                out.insert({x, y});
    return out;
}

// The pixels of the box with inclusive corners (x1, y1), (x2, y2).
inline Pixels boxPixels(int x1, int y1, int x2, int y2)
{
    Pixels out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            out.insert({x, y});
    return out;
}

inline Pixels framePixels(int x1, int y1, int x2, int y2)
{
    Pixels out;
    for (const Pixel &p : boxPixels(x1, y1, x2, y2))
        if (p.first == x1 || p.first == x2 || p.second == y1 || p.second == y2)
            out.insert(p);
    return out;
}

// Row y of `image` from x1 to x2 as text: '#' for colour c, '.' otherwise.
inline std::string rowText(const QImage &image, int y, int x1, int x2, Colour c)
{
    std::string out;
    for (int x = x1; x <= x2; ++x)
        out += image.pixel(x, y) == rgb(c) ? '#' : '.';
    return out;
}

inline QRect bounds(const Pixels &pixels)
{
    QRect r;
    for (const Pixel &p : pixels)
        r = r.united(QRect(p.first, p.second, 1, 1));
    return r;
}

} // namespace testing_surface
