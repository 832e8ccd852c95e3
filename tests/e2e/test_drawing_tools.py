# SPDX-License-Identifier: GPL-3.0-or-later
"""Drawing on the real canvas with real input: a plain stroke and the
clear button, the eraser bringing the frozen desktop back, and the
eyedropper picking a colour that the next stroke uses."""

import time
import unittest

from PIL import ImageDraw

from harness import Session, differences, main, wait_until

TWIPS = 15  # per pixel at 96 dpi

# Palette controls: (left, top, width, height) in twips in its client area.
CONTROLS = {
    "plain": (2265, 15, 465, 255),
    "eraser": (3615, 15, 750, 255),
    "eyedropper": (5145, 15, 675, 255),
    "clear": (780, 300, 495, 240),
}

BLOCK = (700, 600, 800, 700)  # a block of one known colour on the desktop
BLOCK_COLOUR = (10, 200, 30)
STROKE_Y = 500


class DrawingTools(unittest.TestCase):
    def start(self, s):
        self.background = s.pattern()
        ImageDraw.Draw(self.background).rectangle(
            (BLOCK[0], BLOCK[1], BLOCK[2] - 1, BLOCK[3] - 1), fill=BLOCK_COLOUR)
        s.set_background(self.background)
        s.start()
        self.palette = s.geometry(s.wait_window("^TORVELIN$"))
        wait_until(lambda: self.canvas_matches(s), 15, "the frozen canvas")

    def canvas_matches(self, s, box=None):
        """Whether the screen shows the frozen desktop outside the palette
        (within `box` if given)."""
        shot = s.screenshot()
        patched = self.background.copy()
        frame = self.palette.frame
        patched.paste(shot.crop(frame), frame[:2])
        return differences(shot, patched, box) is None

    def click_control(self, s, name):
        left, top, width, height = CONTROLS[name]
        s.click(int(self.palette.x + (left + width / 2) / TWIPS),
                int(self.palette.y + (top + height / 2) / TWIPS))
        time.sleep(0.1)

    def stroke(self, s, colour=(0, 0, 0), y=STROKE_Y):
        """Draws a horizontal stroke from x 200 to 600 and waits until the
        screen shows it in `colour`; returns that screenshot."""
        s.drag([(x, y) for x in range(200, 601, 20)])
        return wait_until(lambda: self.showing_stroke(s.screenshot(), colour, y), 10,
                          "a stroke in %s at y %d" % (colour, y))

    def showing_stroke(self, shot, colour, y):
        return shot if self.stroke_pixels(shot, y) == {colour} else None

    @staticmethod
    def stroke_pixels(shot, y=STROKE_Y, x0=210, x1=590):
        return {shot.getpixel((x, y)) for x in range(x0, x1, 7)}

    def test_plain_stroke_then_clear(self):
        with Session(1024, 768) as s:
            self.start(s)
            shot = self.stroke(s)
            # Nothing but the stroke changed.
            self.assertEqual(differences(shot, self.background, (0, 100, 1024, 768)),
                             (200, STROKE_Y, 601, STROKE_Y + 1))
            self.click_control(s, "clear")
            wait_until(lambda: self.canvas_matches(s), 5, "the clear to wipe the stroke")

    def test_eraser_restores_the_background(self):
        with Session(1024, 768, wm=True) as s:
            self.start(s)
            self.stroke(s)
            self.stroke(s, y=STROKE_Y + 100)
            self.click_control(s, "eraser")
            # The eraser's top-left follows the pointer: pass just above the
            # first stroke so that the eraser covers it.
            s.drag([(x, STROKE_Y - 10) for x in range(180, 621, 4)])
            wait_until(lambda: self.canvas_matches(s, (150, STROKE_Y - 12, 650, STROKE_Y + 12)),
                       10, "the eraser's path to show the frozen desktop")
            # The other stroke, off the eraser's path, is still there.
            self.assertEqual(self.stroke_pixels(s.screenshot(), y=STROKE_Y + 100), {(0, 0, 0)})

    def test_a_window_moved_across_the_canvas_takes_the_strokes_under_it(self):
        with Session(1024, 768) as s:
            self.start(s)
            self.stroke(s)
            s.spawn(["xmessage", "-geometry", "120x80+250+440", "over"])
            cover = s.wait_window("^xmessage$")
            s.move_window(cover, 250, 100)  # slides off the stroke
            wait_until(lambda: s.pixel(300, STROKE_Y) != (0, 0, 0), 5, "the covered part to repaint")
            shot = s.screenshot()
            # Where the window was, the frozen desktop; elsewhere the stroke.
            self.assertIsNone(differences(shot, self.background, (250, STROKE_Y - 2, 370, STROKE_Y + 2)))
            self.assertEqual(self.stroke_pixels(shot, x0=210, x1=245), {(0, 0, 0)})
            self.assertEqual(self.stroke_pixels(shot, x0=380, x1=590), {(0, 0, 0)})

    def test_eyedropper_pick_then_stroke_in_that_colour(self):
        with Session(1024, 768, wm=True) as s:
            self.start(s)
            self.click_control(s, "eyedropper")
            s.click(750, 650)  # inside the block; the release selects the plain pen
            self.stroke(s, BLOCK_COLOUR)


if __name__ == "__main__":
    main()
