# SPDX-License-Identifier: GPL-3.0-or-later
"""The text tool on a real X server: "文字" opens the dialog above the canvas,
typed text shows on the canvas at the label, a press on the canvas moves it,
and "&OK" hides the dialog and gives back the plain pen.

Each case runs the program on its own Xvfb, with no window manager and under
openbox, and looks only at screenshots and real keyboard and pointer input.
"""

import time
import unittest

from harness import Session, main, same_outside, wait_until
from pictures import share_alike

TWIPS = 15  # per pixel at 96 dpi

# Palette client area and the "文字" button (5805, 15, 465 x 255 twips).
PALETTE = (356, 22, 429, 40)
TEXT_TOOL = ((5805 + 465 / 2) / TWIPS, (15 + 255 / 2) / TWIPS)
# The dialog's "&OK" button (4290, 675, 900 x 270 twips), client pixels.
OK = ((4290 + 900 / 2) / TWIPS, (675 + 270 / 2) / TWIPS)
DIALOG_SIZE = (5280 // TWIPS, 1260 // TWIPS)
# The canvas label's design place (1530, 1410 twips).
LABEL = (1530 // TWIPS, 1410 // TWIPS)

SCREENS = [False, True]  # window manager or not


class TextTool(unittest.TestCase):

    def test_type_place_and_finish(self):
        for wm in SCREENS:
            with self.subTest("openbox" if wm else "no window manager"):
                with Session(1280, 1024, wm=wm) as s:
                    self.run_text_tool(s)

    def run_text_tool(self, s):
        desktop = s.pattern()
        s.set_background(desktop)
        s.start()
        canvas = s.wait_window("^Form1")
        palette = s.wait_window("^TORVELIN$")
        p = wait_until(lambda: self.placed(s, palette), 10, "the palette at its place")

        # A click with the plain pen draws nothing but ends persistent mode.
        # Until then, each activation of the canvas copies the live screen
        # into its frozen picture: under a window manager, the press that
        # places the text would freeze the text (and the dialog) into it.
        s.click(640, 600)

        # "文字" opens the dialog, above the canvas, with the design size.
        s.click(round(p.x + TEXT_TOOL[0]), round(p.y + TEXT_TOOL[1]))
        dialog = s.wait_window("^文字列の挿入")
        wait_until(lambda: s.is_above(dialog, canvas), 5, "the dialog above the canvas")
        d = s.geometry(dialog)
        self.assertEqual((d.width, d.height), DIALOG_SIZE)
        # Nothing shows on the canvas until the text is edited.
        self.wait_screen(s, desktop, self.windows(s, palette, dialog),
                         "the frozen desktop before any edit")

        # Keep the dialog clear of where the label and the strokes go.
        s.move_window(dialog, 700, 800)
        wait_until(lambda: s.geometry(dialog).frame[1] >= 780, 10, "the dialog to move")
        holes = self.windows(s, palette, dialog)

        # Typing goes to the dialog at once and shows at the label's place.
        s.type_text("Hello")
        ink = self.wait_ink(s, desktop, holes, "the typed text on the canvas")
        self.assertLess(abs(ink[0] - LABEL[0]), 6, ink)
        self.assertLess(abs(ink[1] - LABEL[1]), 12, ink)
        self.assertGreater(ink[2] - ink[0], 30, "the text looks too narrow: %s" % (ink,))
        self.assertLess(ink[3] - ink[1], 40, ink)
        # The label has no background: between the glyphs the frozen
        # desktop shows through.
        self.assertGreater(share_alike(s.screenshot(), desktop, ink), 0.3,
                           "the text sits on a box of its own")

        # A press on the canvas moves the text's top-left to the pointer,
        # and the old place shows the frozen desktop again.
        s.click(500, 400)
        moved = wait_until(lambda: self.ink_near(s, desktop, holes, (500, 400)), 10,
                           "the text at the press point")
        self.assertEqual((moved[2] - moved[0], moved[3] - moved[1]),
                         (ink[2] - ink[0], ink[3] - ink[1]), "the text changed its size")
        wait_until(lambda: s.is_above(dialog, canvas), 5,
                   "the dialog above the canvas after a press on it")

        # "&OK" hides the dialog; presses draw with the plain pen again and
        # leave the text where it is.
        d = s.geometry(dialog)
        s.click(round(d.x + OK[0]), round(d.y + OK[1]))
        s.wait_no_window("^文字列の挿入")
        s.drag([(300, 650), (340, 650), (380, 650)])
        wait_until(lambda: s.pixel(340, 650) != desktop.getpixel((340, 650)), 10,
                   "a plain line after OK")
        self.assertIsNotNone(self.ink_near(s, desktop, holes + [(280, 630, 400, 670)],
                                           (500, 400)), "the text moved after OK")

    # -- helpers --

    def placed(self, s, palette):
        g = s.geometry(palette)
        return g if (g.x, g.y, g.width, g.height) == PALETTE else None

    def windows(self, s, palette, dialog):
        return [s.geometry(palette).frame, s.geometry(dialog).frame]

    def wait_screen(self, s, expected, holes, what):
        wait_until(lambda: same_outside(s.screenshot(), expected, holes) is None, 10, what)

    def wait_ink(self, s, desktop, holes, what):
        """The box of what differs from the desktop outside the windows,
        once it has stopped changing (the keys typed may still be arriving)."""
        last = [None]

        def settled():
            ink = same_outside(s.screenshot(), desktop, holes)
            stable = ink is not None and ink == last[0]
            last[0] = ink
            if not stable:
                time.sleep(0.2)
            return ink if stable else None
        return wait_until(settled, 10, what)

    def ink_near(self, s, desktop, holes, at):
        """The box of what differs from the desktop outside the windows, if
        its top-left is close to `at`."""
        ink = same_outside(s.screenshot(), desktop, holes)
        if ink and abs(ink[0] - at[0]) < 6 and abs(ink[1] - at[1]) < 12:
            return ink
        return None


if __name__ == "__main__":
    main()
