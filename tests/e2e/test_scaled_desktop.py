# SPDX-License-Identifier: GPL-3.0-or-later
"""The program on scaled desktops: 3840 x 2160 at 200 % (Xft.dpi 192) and
2560 x 1440 at 150 % (Xft.dpi 144), as GNOME and KDE set them on Xorg, and
1920 x 1080 at 125 % set through QT_SCALE_FACTOR.

Everything is checked from screenshots at the screen's full resolution:
the canvas covers the screen exactly and shows the frozen desktop pixel for
pixel outside the palette; the palette sits at its place times the scale; a
stroke along a real drag is the pen's width times the scale, crisp; and a
rectangle cut out in the selection window is saved as a BMP, read back by
PIL, that holds exactly the screen's device pixels there.
"""

import os
import tempfile
import unittest

from harness import Session, differences, main, same_outside, wait_until
from pictures import share_alike

TWIPS = 15  # per logical pixel


def at(scale, left, top, width=0, height=0):
    """A place in twips (the centre of a control when a size is given) in
    device pixels at `scale`."""
    return (round((left + width / 2) / TWIPS * scale), round((top + height / 2) / TWIPS * scale))


PALETTE = (5340, 330, 6435, 600)          # the palette's client area
OPTION1 = (2265, 15, 465, 255)            # 普通
OPTION13 = (5745, 300, 465, 255)          # 保存
DIALOG = (3420, 3810)                     # the save dialog's client area
TEXT1 = (45, 210, 4125, 300)              # its path box
COMMAND2 = (4215, 600, 870, 285)          # its 保存
OPTION14 = (5805, 15, 465, 255)           # 文字
LABEL = (1530, 1410)                      # the canvas label's design place

CASES = [
    # width, height, Xft.dpi, Qt's own factor, window manager,
    # stroke (y, x from, x to), cut (press, release)
    (3840, 2160, 192, None, False, (1500, 400, 1400), ((1600, 1000), (2600, 1700))),
    # Dragged up and to the left: the rectangle takes in one pixel beyond
    # the release point on each side, as the band showed.
    (2560, 1440, 144, None, False, (1000, 300, 1100), ((1900, 1100), (1201, 601))),
    (2560, 1440, 144, None, True, (900, 301, 1001), ((1301, 701), (2000, 1200))),
    (1920, 1080, 96, 1.25, False, (700, 300, 1100), ((1201, 501), (1700, 903))),
]


def pen_width(scale):
    """A width-1 pen in device pixels (Qt rounds halves up)."""
    return max(1, int(scale + 0.5))


class ScaledDesktop(unittest.TestCase):

    def test_freeze_draw_and_save_at_full_resolution(self):
        for width, height, dpi, factor, wm, stroke, cut in CASES:
            with self.subTest("%dx%d at Xft.dpi %d, QT_SCALE_FACTOR %s, %s" % (
                    width, height, dpi, factor, "openbox" if wm else "no window manager")):
                with Session(width, height, dpi=dpi, wm=wm, timeout=240) as s, \
                        tempfile.TemporaryDirectory() as out:
                    self.run_case(s, factor, stroke, cut, os.path.join(out, "cut.bmp"))

    def run_case(self, s, factor, stroke, cut, path):
        scale = s.scale * (factor or 1)
        self.scale = scale
        desktop = s.pattern()
        s.set_background(desktop)
        s.start(env={"QT_SCALE_FACTOR": str(factor)} if factor else None)
        canvas = s.wait_window("^Form1")
        palette = s.wait_window("^TORVELIN$")

        # The canvas covers the screen, not a pixel more or less.
        c = s.geometry(canvas)
        self.assertEqual((c.x, c.y, c.width, c.height), (0, 0, s.width, s.height))

        # The palette's client area: its place and size times the scale.
        want = at(scale, *PALETTE[:2]) + at(scale, *PALETTE[2:])
        p = wait_until(lambda: self.near(s.geometry(palette), want), 10,
                       "the palette at %s" % (want,))

        # The frozen desktop, pixel for pixel, everywhere but the palette.
        wait_until(lambda: same_outside(s.screenshot(), desktop, [p.frame]) is None, 15,
                   "the frozen desktop around the palette")

        # A plain stroke along a real drag: a width-1 pen is one logical
        # pixel wide, crisp at device resolution, from the press to the
        # last point.
        y, x0, x1 = stroke
        self.click(s, p, OPTION1)
        s.drag([(x, y) for x in range(x0, x1 + 1, 25)])
        w = pen_width(scale)
        box = (x0, y, x1 + w, y + w)
        shot = wait_until(lambda: self.showing(s, desktop, p, box), 10,
                          "the stroke at %s" % (box,))
        stroke_pixels = set(shot.crop(box).getdata())
        self.assertEqual(stroke_pixels, {(0, 0, 0)}, "the stroke is not solid black")

        # 保存: the selection window covers the screen exactly and shows it
        # as it is, stroke included.
        self.click(s, p, OPTION13)
        selection = s.wait_window("^選択範囲ツール")
        g = s.geometry(selection)
        self.assertEqual((g.x, g.y, g.width, g.height), (0, 0, s.width, s.height))
        wait_until(lambda: same_outside(s.screenshot(), shot, [p.frame]) is None, 15,
                   "the capture shown in the selection window")

        (px, py), (rx, ry) = cut
        s.press(px, py)
        for i in range(1, 6):
            s.move(px + (rx - px) * i // 5, py + (ry - py) * i // 5)
        s.release(rx, ry)
        if rx > px:
            area = (px, py, rx, ry)
        else:
            area = (rx - 1, ry - 1, px + 1, py + 1)
        expected = shot.crop(area)

        dialog = s.wait_window("^ 保存")
        d = wait_until(lambda: s.geometry(dialog) if s.is_viewable(dialog) else None, 10,
                       "the save dialog")
        self.assertTrue(self.near(d, at(scale, *DIALOG)[:2] + (d.width, d.height)),
                        "the save dialog at %s, not %s" % ((d.x, d.y), at(scale, *DIALOG)))
        self.click(s, d, TEXT1)
        s.type_text(path)
        self.click(s, d, COMMAND2)
        s.wait_window("^ +(— TORVELIN)?$")
        s.key("Return")
        s.wait_no_window("^選択範囲ツール")

        from PIL import Image
        with Image.open(path) as saved:
            self.assertEqual(saved.format, "BMP")
            self.assertEqual(saved.size, expected.size)
            self.assertIsNone(differences(saved.convert("RGB"), expected),
                              "the file differs from the screen")

        self.check_text(s, p, shot)

    def check_text(self, s, p, shot):
        """Typed text shows at the canvas label, the label's size times the
        scale, with the frozen desktop between its glyphs: the label has no
        background, and what shows through it is the desktop pixel for
        pixel."""
        self.click(s, p, OPTION14)
        dialog = s.wait_window("^文字列の挿入")
        # Out of the way of the label.
        s.move_window(dialog, s.width // 2, s.height // 2)
        wait_until(lambda: s.geometry(dialog).x >= s.width // 2 - 40, 10, "the dialog to move")
        holes = [p.frame, s.geometry(dialog).frame]
        s.type_text("Hello")

        def settled():
            first = same_outside(s.screenshot(), shot, holes)
            return first if first and first == same_outside(s.screenshot(), shot, holes) else None

        ink = wait_until(settled, 10, "the typed text on the canvas")
        label = at(self.scale, *LABEL)
        self.assertLess(abs(ink[0] - label[0]), 6 * self.scale, ink)
        self.assertLess(abs(ink[1] - label[1]), 12 * self.scale, ink)
        self.assertGreater(ink[2] - ink[0], 30 * self.scale, ink)
        self.assertGreater(share_alike(s.screenshot(), shot, ink), 0.3,
                           "the text sits on a box of its own")

    # -- helpers --

    def click(self, s, window, control):
        x, y = at(self.scale, *control)
        s.click(window.x + x, window.y + y)

    @staticmethod
    def near(g, want):
        got = (g.x, g.y, g.width, g.height)
        return g if all(abs(a - b) <= 1 for a, b in zip(got, want)) else None

    @staticmethod
    def showing(s, desktop, palette, box):
        shot = s.screenshot()
        outside = same_outside(shot, desktop, [palette.frame])
        return shot if outside == box else None


if __name__ == "__main__":
    main()
