# SPDX-License-Identifier: GPL-3.0-or-later
"""The save tool's capture shows the screen as it is at that moment.

Pictures of the screen are shared with the previous one when nothing was
drawn since; here strokes are drawn between captures, so every capture must
be a fresh one that shows them.
"""

import unittest

from harness import Session, differences, main, same_outside, stroke_end, wait_until

# Palette buttons (client pixels): "保存" and "普通", at their centres.
SAVE = ((5745 + 465 / 2) / 15, (300 + 255 / 2) / 15)
PLAIN = ((2265 + 465 / 2) / 15, (15 + 255 / 2) / 15)
SELECTION = "^選択範囲ツール"


class Capture(unittest.TestCase):

    def test_each_capture_shows_the_strokes_drawn_before_it(self):
        for wm in (False, True):
            with self.subTest("openbox" if wm else "no window manager"):
                with Session(1280, 1024, wm=wm) as s:
                    self.run_captures(s)

    def run_captures(self, s):
        desktop = s.pattern()
        s.set_background(desktop)
        s.start()
        s.wait_window("^Form1")
        palette = s.geometry(s.wait_window("^TORVELIN$"))
        hole = [palette.frame]
        wait_until(lambda: same_outside(s.screenshot(), desktop, hole) is None, 10,
                   "the frozen desktop")

        for y in (500, 700):
            stroke = [(200 + 20 * i, y + 2 * i) for i in range(21)]
            s.drag(stroke)
            # The whole stroke, up to its end: what the capture must show.
            end = stroke_end(stroke)
            wait_until(lambda: differences(s.screenshot(), desktop, end), 5,
                       "the end of the stroke at y=%d on the screen" % y)
            before = s.screenshot()
            s.click(round(palette.x + SAVE[0]), round(palette.y + SAVE[1]))
            selection = s.wait_window(SELECTION)
            g = s.geometry(selection)
            self.assertEqual(g.box, (0, 0, s.width, s.height))
            # The selection window shows the capture pixel for pixel: the
            # screen looks as it did, strokes included.
            wait_until(lambda: same_outside(s.screenshot(), before, hole) is None, 10,
                       "the capture with the stroke at y=%d" % y)
            s.click(round(palette.x + PLAIN[0]), round(palette.y + PLAIN[1]))
            s.wait_no_window(SELECTION)


if __name__ == "__main__":
    main()
