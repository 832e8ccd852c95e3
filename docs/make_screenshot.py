# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the README's picture of Torvelin at work: on a private X server it
puts a made-up desktop on the screen, starts the program, marks the desktop
up with a few tools from the palette, and saves the screen as a small PNG.

    PYTHONPATH=tests/e2e python3 docs/make_screenshot.py build/torvelin [docs/screenshot.png]

The test suite runs it too, into the build tree: it fails when a tool
leaves no mark, so the picture always shows the program working.
"""

import math
import os
import sys
import time

from PIL import Image, ImageChops, ImageDraw, ImageFont

from harness import Failure, Session, settled_window

WIDTH, HEIGHT = 1024, 768
FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
BOLD = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"

# A made-up desktop: a sales chart and a note, each in a plain window.
CHART = (70, 110, 600, 470)  # left, top, right, bottom
BARS = [("4月", 120), ("5月", 170), ("6月", 150), ("7月", 260), ("8月", 200)]
NOTE = (650, 330, 960, 560)


def font(size, bold=False):
    return ImageFont.truetype(BOLD if bold else FONT, size)


def window(draw, box, title):
    left, top, right, bottom = box
    draw.rectangle(box, fill="#ffffff", outline="#44617f")
    draw.rectangle((left, top, right, top + 26), fill="#44617f")
    draw.text((left + 10, top + 3), title, font=font(15, bold=True), fill="#ffffff")


def bar_box(index):
    name, height = BARS[index]
    left = CHART[0] + 70 + index * 95
    base = CHART[3] - 50
    return (left, base - height, left + 56, base)


def desktop():
    picture = Image.new("RGB", (WIDTH, HEIGHT), "#2d6a79")
    draw = ImageDraw.Draw(picture)
    window(draw, CHART, "売上レポート — 2026 年度")
    draw.text((CHART[0] + 24, CHART[1] + 40), "月別の売上 (百万円)", font=font(20, True), fill="#1d2b36")
    base = CHART[3] - 50
    draw.line((CHART[0] + 40, base, CHART[2] - 30, base), fill="#1d2b36", width=2)
    for i, (name, height) in enumerate(BARS):
        box = bar_box(i)
        draw.rectangle(box, fill="#7fa7c9" if i != 3 else "#4f86b8")
        draw.text((box[0] + 12, base + 8), name, font=font(16), fill="#1d2b36")
        draw.text((box[0] + 10, box[1] - 24), str(height), font=font(15), fill="#1d2b36")
    window(draw, NOTE, "メモ")
    for i, line in enumerate(["・7月は新製品の発売月", "・8月は在庫が不足", "・9月の会議までに確認"]):
        draw.text((NOTE[0] + 16, NOTE[1] + 44 + i * 34), line, font=font(18), fill="#1d2b36")
    return picture


def palette_point(palette, left, top, width, height):
    """The screen point at the centre of a palette control given in twips."""
    return (palette.x + (left + width // 2) // 15, palette.y + (top + height // 2) // 15)


class Marker:
    """Draws on the canvas with the palette's tools and checks each stroke."""

    def __init__(self, session, palette):
        self.s, self.palette = session, palette

    def choose(self, left, top, width, height):
        self.s.click(*palette_point(self.palette, left, top, width, height))
        time.sleep(0.2)

    def stroke(self, what, points, region):
        before = self.s.screenshot().crop(region)
        self.s.drag(points, step_delay=0.015)
        time.sleep(0.3)
        after = self.s.screenshot().crop(region)
        if ImageChops.difference(before, after).getbbox() is None:
            raise Failure("%s left no mark on the canvas" % what)


def wave(x0, x1, y, amplitude, periods, steps=48):
    return [(int(x0 + (x1 - x0) * i / steps),
             int(y + amplitude * math.sin(2 * math.pi * periods * i / steps)))
            for i in range(steps + 1)]


def loop(cx, cy, rx, ry, steps=40):
    return [(int(cx + rx * math.cos(2 * math.pi * i / steps - 0.4)),
             int(cy + ry * math.sin(2 * math.pi * i / steps - 0.4)))
            for i in range(steps + 3)]


def make(program, out):
    with Session(WIDTH, HEIGHT, wm=False) as s:
        s.set_background(desktop())
        s.start(program=program)
        _, palette = settled_window(s, "^TORVELIN$")
        settled_window(s, "^Form1$")
        time.sleep(0.5)
        m = Marker(s, palette)

        # A thicker pen: two clicks in the width bar's trough, 1 -> 4 -> 7.
        for _ in range(2):
            s.click(palette.x + 118, palette.y + 10)
            time.sleep(0.1)

        m.choose(2700, 300, 660, 240)  # 四角形
        tall = bar_box(3)
        m.stroke("the rectangle tool", [(tall[0] - 14, tall[1] - 36), (tall[2] + 14, tall[3] + 6)],
                 (tall[0] - 24, tall[1] - 46, tall[2] + 24, tall[3] + 16))

        m.choose(5025, 300, 735, 255)  # 多色線
        m.stroke("the multicolour line", wave(CHART[0] + 24, CHART[0] + 260, CHART[1] + 78, 4, 5),
                 (CHART[0] + 14, CHART[1] + 64, CHART[0] + 270, CHART[1] + 92))

        m.choose(2265, 15, 465, 255)  # 普通
        start, tip = (NOTE[0] + 10, NOTE[1] + 60), (tall[2] + 22, tall[1] + 30)
        m.stroke("the plain line", [start, ((start[0] + tip[0]) // 2, tip[1] + 40), tip],
                 (tip[0] - 10, tip[1] - 10, start[0] + 10, start[1] + 10))
        m.stroke("the plain line", [(tip[0] + 22, tip[1] - 8), tip, (tip[0] + 16, tip[1] + 20)],
                 (tip[0] - 10, tip[1] - 18, tip[0] + 32, tip[1] + 30))

        # The gradient's colour follows the pointer; it is brightest far
        # from the top-left corner, so it goes round the smallest bar.
        m.choose(4065, 300, 960, 240)  # グラデーション
        low = bar_box(0)
        centre = ((low[0] + low[2]) // 2, low[1] - 12)
        m.stroke("the gradient line", loop(*centre, 52, 28),
                 (centre[0] - 62, centre[1] - 38, centre[0] + 62, centre[1] + 38))

        shot = s.screenshot()
        s.click(*palette_point(palette, 195, 300, 600, 240))  # 終了
        code = s.program.wait(10)
        if code != 0:
            raise Failure("the program ended with %d" % code)

    # Few colours and no dithering keep the file small.
    small = shot.quantize(colors=96, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    small.save(out, optimize=True)
    print("wrote %s (%d bytes)" % (out, os.path.getsize(out)))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[2] if len(sys.argv) == 3 else os.path.join(here, "screenshot.png")
    make(os.path.abspath(sys.argv[1]), out)


if __name__ == "__main__":
    main()
