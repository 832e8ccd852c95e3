# SPDX-License-Identifier: GPL-3.0-or-later
"""Two monitors on one X screen (RandR monitors, as `xrandr --setmonitor`
makes them), 1920 x 1080 each. The program belongs to one monitor: the
primary one, here the right one; without a primary, the one that holds the
pointer at start-up. The canvas, the palette and the selection window are
on that monitor, the captures take its pixels only, and the other monitor
stays live: the desktop there goes on changing. Monitors of different scales
(QT_SCREEN_SCALE_FACTORS) each keep their own.
"""

import unittest

from harness import Session, differences, main, same_outside, wait_until

TWIPS = 15
PALETTE = (356, 22, 429, 40)              # the palette's client area, pixels
OPTION13 = (5745, 300, 465, 255)          # 保存
RIGHT = (1920, 0, 1920, 1080)
LEFT = (0, 0, 1920, 1080)


def box(area):
    x, y, w, h = area
    return (x, y, x + w, y + h)


class TwoMonitors(unittest.TestCase):

    def test_primary_on_the_right(self):
        with Session(3840, 1080, monitors=[RIGHT, LEFT]) as s:
            self.run_case(s, home=RIGHT, other=LEFT)

    def test_no_primary_the_pointers_monitor(self):
        with Session(3840, 1080, monitors=[RIGHT, LEFT], primary=False) as s:
            s.move(700, 500)
            self.run_case(s, home=LEFT, other=RIGHT)

    def test_primary_at_150_percent_beside_one_at_100(self):
        with Session(3840, 1080, monitors=[RIGHT, LEFT]) as s:
            self.run_case(s, home=RIGHT, other=LEFT, scale=1.5,
                          env={"QT_SCREEN_SCALE_FACTORS": "monitor0=1.5;monitor1=1"})

    def run_case(self, s, home, other, scale=1, env=None):
        desktop = s.pattern()
        s.set_background(desktop)
        s.start(env=env)
        canvas = s.wait_window("^Form1")
        palette = s.wait_window("^TORVELIN$")

        c = s.geometry(canvas)
        self.assertEqual((c.x, c.y, c.width, c.height), home)
        want = (home[0] + PALETTE[0] * scale, home[1] + PALETTE[1] * scale,
                PALETTE[2] * scale, PALETTE[3] * scale)
        slack = 0 if scale == 1 else 1  # Qt rounds scaled places
        p = wait_until(lambda: self.placed(s, palette, want, slack), 10,
                       "the palette at %s" % (want,))

        # The canvas shows its own monitor's part of the desktop.
        wait_until(lambda: same_outside(s.screenshot(), desktop, [p.frame]) is None, 15,
                   "the frozen desktop on the home monitor, the live one beside it")

        # The other monitor is live: a new desktop shows there at once,
        # while the canvas keeps the frozen one.
        fresh = s.pattern(seed=1)
        s.set_background(fresh, verify=False)
        wait_until(lambda: differences(s.screenshot(), fresh, box(other)) is None, 10,
                   "the new desktop on the other monitor")
        shot = s.screenshot()
        self.assertIsNone(same_outside(shot.crop(box(home)), desktop.crop(box(home)),
                                       [self.local(p.frame, home)]),
                          "the canvas let the new desktop through")

        # The save tool's capture: the home monitor's pixels, on that
        # monitor only.
        x, y = round((OPTION13[0] + OPTION13[2] / 2) / TWIPS * scale), round(
            (OPTION13[1] + OPTION13[3] / 2) / TWIPS * scale)
        s.click(p.x + x, p.y + y)
        selection = s.wait_window("^選択範囲ツール")
        g = s.geometry(selection)
        self.assertEqual((g.x, g.y, g.width, g.height), home)
        wait_until(lambda: same_outside(s.screenshot(), shot, [p.frame]) is None, 15,
                   "the home monitor's capture in the selection window")

    # -- helpers --

    @staticmethod
    def placed(s, palette, want, slack):
        """The palette's client area, when it is at `want` within `slack`."""
        g = s.geometry(palette)
        got = (g.x, g.y, g.width, g.height)
        return g if all(abs(a - b) <= slack for a, b in zip(got, want)) else None

    @staticmethod
    def local(frame, area):
        return (frame[0] - area[0], frame[1] - area[1], frame[2] - area[0], frame[3] - area[1])


if __name__ == "__main__":
    main()
