# SPDX-License-Identifier: GPL-3.0-or-later
"""Pictures for the end-to-end tests: a test pattern in which every pixel
differs, comparisons that say where two pictures differ, and where to look
for the end of a stroke."""

import math

from PIL import Image, ImageChops


def pattern(width, height, seed=0):
    """A picture in which no two pixels are alike (up to 4096 x 4096), so
    that any shift, scale or stale area shows up in a comparison. Red and
    green count x and y within 256-pixel blocks; blue numbers the block.
    `seed` gives a different picture of the same kind."""
    row_r = (bytes(range(256)) * (width // 256 + 1))[:width]
    r = Image.frombytes("L", (width, height), row_r * height)
    g = Image.frombytes("L", (width, height),
                        b"".join(bytes([y & 255]) * width for y in range(height)))
    b_rows = []
    for band in range((height + 255) // 256):
        row = bytes(((x >> 8) * 16 + band + seed * 97) & 255 for x in range(width))
        b_rows.append(row * min(256, height - band * 256))
    b = Image.frombytes("L", (width, height), b"".join(b_rows))
    if seed:
        r = r.point(lambda v: 255 - v)
    return Image.merge("RGB", (r, g, b))


def differences(a, b, box=None):
    """The bounding box (l, t, r, b) of the pixels that differ between two
    pictures (within `box` if given), or None when they are identical."""
    if box is not None:
        a, b = a.crop(box), b.crop(box)
    if a.size != b.size:
        return (0, 0) + a.size
    bbox = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).getbbox()
    if bbox and box is not None:
        bbox = (bbox[0] + box[0], bbox[1] + box[1], bbox[2] + box[0], bbox[3] + box[1])
    return bbox


def same_outside(shot, expected, holes):
    """Whether `shot` equals `expected` everywhere except in the rectangles
    `holes` ((l, t, r, b) each). Returns the differing bounding box or None."""
    patched = expected.copy()
    for h in holes:
        patched.paste(shot.crop(h), h[:2])
    return differences(shot, patched)


def share_alike(shot, expected, box):
    """The share of the pixels in `box` that `shot` shows exactly as
    `expected` does."""
    r, g, b = ImageChops.difference(shot.crop(box).convert("RGB"),
                                    expected.crop(box).convert("RGB")).split()
    largest = ImageChops.lighter(ImageChops.lighter(r, g), b)
    return largest.histogram()[0] / (largest.width * largest.height)


def stroke_end(points, reach=2):
    """The box (l, t, r, b) around the second half of a stroke's last
    segment, `reach` pixels wider on every side. The program draws a
    stroke move by move and shows it once per display frame, so a screen
    that differs anywhere along the stroke may still lack its last moves;
    one that differs here shows all of it, as long as no earlier part of
    the stroke comes this close to its end."""
    (x0, y0), (x1, y1) = points[-2], points[-1]
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    return (math.floor(min(mx, x1)) - reach, math.floor(min(my, y1)) - reach,
            math.ceil(max(mx, x1)) + reach + 1, math.ceil(max(my, y1)) + reach + 1)
