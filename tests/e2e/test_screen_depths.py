# SPDX-License-Identifier: GPL-3.0-or-later
"""Screens of every depth and kind of visual an X server offers: where the
program can paint, the frozen canvas, the selection window and a saved BMP
hold exactly the colours the screen showed; where it cannot, it says so in
one line and ends. Never a crash.

The screen is read by ImageMagick and the file by PIL, both independent of
the program."""

import os
import tempfile
import unittest

from PIL import Image

from harness import Session, differences, main, pattern, same_outside, settled_window, wait_until

TWIPS = 15  # per pixel at 96 dpi


def centre(left, top, width, height):
    return round((left + width / 2) / TWIPS), round((top + height / 2) / TWIPS)


OPTION13 = centre(5745, 300, 465, 255)    # 保存 on the palette
TEXT1 = centre(45, 210, 4125, 300)        # the save dialog's path box
COMMAND2 = centre(4215, 600, 870, 285)    # 保存 in the dialog

WIDTH, HEIGHT = 1024, 768
CUT = (40, 200, 280, 330)                 # left, top, right, bottom: clear of the windows

# (depth, visual class or None for the server's usual one, server extensions
# turned off, works)
SCREENS = [
    (15, None, (), True),
    (16, None, (), True),
    (24, None, (), True),
    (24, None, ("MIT-SHM",), True),   # pixels over the connection both ways
    (30, None, (), True),
    (8, None, (), False),             # PseudoColor
    (8, "StaticGray", (), False),
    (24, "DirectColor", (), False),
]


def desktop():
    """Bands of plain colours (#3399ff among them) over a fine pattern: each
    depth shows them in its own colours, which are what must come back."""
    picture = pattern(WIDTH, HEIGHT, 3)
    for i, colour in enumerate(["#3399ff", "#ff0000", "#00ff00", "#0000ff", "#ffffff",
                                "#000000", "#808080", "#c0ffc0"]):
        picture.paste(colour, (0, 40 * i + 160, WIDTH // 2, 40 * i + 200))
    return picture


class ScreenDepths(unittest.TestCase):

    def test_every_screen_shows_and_saves_its_own_colours(self):
        for depth, visual, without, works in SCREENS:
            with self.subTest(depth=depth, visual=visual or "default", without=without):
                with Session(WIDTH, HEIGHT, depth=depth, visual=visual, without=without) as s, \
                        tempfile.TemporaryDirectory() as out:
                    s.set_background(desktop(), verify=False)
                    shown = wait_until(lambda: self.steady(s), 10, "the background shown")
                    if works:
                        self.check_colours(s, shown, os.path.join(out, "cut.bmp"))
                    else:
                        self.check_refused(s, depth)

    def check_colours(self, s, shown, path):
        program = s.start()
        s.wait_window("^Form1")
        _, palette = settled_window(s, "^TORVELIN$")
        hole = [palette.frame]
        wait_until(lambda: same_outside(s.screenshot(), shown, hole) is None, 10,
                   "the frozen canvas in the screen's colours")

        s.click(palette.x + OPTION13[0], palette.y + OPTION13[1])
        s.wait_window("^選択範囲ツール")
        wait_until(lambda: same_outside(s.screenshot(), shown, hole) is None, 10,
                   "the selection window in the screen's colours")
        left, top, right, bottom = CUT
        s.press(left, top)
        s.move((left + right) // 2, (top + bottom) // 2)
        s.release(right, bottom)
        dialog = s.wait_window("^ 保存")
        d = wait_until(lambda: s.geometry(dialog) if s.is_viewable(dialog) else None, 10,
                       "the dialog's place")
        s.click(d.x + TEXT1[0], d.y + TEXT1[1])
        s.type_text(path)
        s.click(d.x + COMMAND2[0], d.y + COMMAND2[1])
        s.wait_window("^ +(— TORVELIN)?$")
        s.key("Return")
        s.wait_no_window("^選択範囲ツール")
        self.assertTrue(program.running(), program.stderr())
        with Image.open(path) as saved:
            self.assertIsNone(differences(saved.convert("RGB"), shown.crop(CUT)),
                              "the file's colours differ from the screen's")
        self.assertEqual(program.stderr(), "")

    def check_refused(self, s, depth):
        program = s.start()
        code = program.wait(timeout=20)
        lines = program.stderr().splitlines()
        self.assertEqual(code, 2, program.stderr())
        self.assertEqual(len(lines), 1, program.stderr())
        self.assertRegex(lines[0], r"^torvelin: the X screen shows %d-bit \w+ colour; "
                         r"it needs a TrueColor screen" % depth)

    def steady(self, s):
        a, b = s.screenshot(), s.screenshot()
        return a if a.tobytes() == b.tobytes() else None


if __name__ == "__main__":
    main()
