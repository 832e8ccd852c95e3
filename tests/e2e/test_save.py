# SPDX-License-Identifier: GPL-3.0-or-later
"""The save tool on a real X server: "保存" on the palette, a drag on the
fresh capture, the save dialog, a typed path, "保存", the message box, and
a BMP file that holds exactly the pixels that were on screen there.

Runs with no window manager and under openbox; only real input is used
(pointer and keyboard through xdotool) and the file is read back with PIL.
"""

import os
import tempfile
import time
import unittest

from PIL import Image

from harness import Session, differences, main, stroke_end, wait_until

TWIPS = 15  # per pixel at 96 dpi


def centre(left, top, width, height):
    """The centre of a control placed in twips, in client pixels."""
    return round((left + width / 2) / TWIPS), round((top + height / 2) / TWIPS)


PALETTE = (356, 22)                       # the palette's client area
OPTION1 = centre(2265, 15, 465, 255)      # 普通
OPTION13 = centre(5745, 300, 465, 255)    # 保存
TEXT1 = centre(45, 210, 4125, 300)        # the path box
COMMAND2 = centre(4215, 600, 870, 285)    # 保存 in the dialog

# The rectangle dragged out: clear of the palette and of the dialog.
CUT = (640, 380, 1013, 597)               # left, top, right, bottom (exclusive)
# A stroke through it.
STROKE = [(600, 420), (700, 450), (800, 500), (900, 560), (1050, 620)]


class SaveTool(unittest.TestCase):

    def test_save_a_dragged_rectangle(self):
        for wm in (False, True):
            with self.subTest("openbox" if wm else "no window manager"):
                with Session(1280, 1024, wm=wm) as s, tempfile.TemporaryDirectory() as out:
                    self.run_save(s, os.path.join(out, "cut"))

    def test_save_through_a_dangling_link(self):
        # As the shell's ">" does: the link stays and the file it names is
        # created, in another folder.
        for wm in (False, True):
            with self.subTest("openbox" if wm else "no window manager"):
                with Session(1280, 1024, wm=wm) as s, tempfile.TemporaryDirectory() as out:
                    os.mkdir(os.path.join(out, "pictures"))
                    link = os.path.join(out, "link.bmp")
                    target = os.path.join(out, "pictures", "new.bmp")
                    os.symlink(os.path.join("pictures", "new.bmp"), link)
                    expected = self.run_save(s, link, check_file=False)
                    self.assertTrue(os.path.islink(link), "the link was replaced")
                    self.assertEqual(sorted(os.listdir(out)), ["link.bmp", "pictures"])
                    self.assertEqual(os.listdir(os.path.join(out, "pictures")), ["new.bmp"])
                    with Image.open(target) as saved:
                        self.assertEqual(saved.format, "BMP")
                        self.assertIsNone(differences(saved.convert("RGB"), expected))

    def run_save(self, s, path, check_file=True):
        desktop = s.pattern()
        s.set_background(desktop)
        program = s.start()
        canvas = s.wait_window("^Form1")
        palette = s.wait_window("^TORVELIN$")
        p = wait_until(lambda: self.at_place(s, palette), 10, "the palette at its place")

        # A stroke on the canvas, through the rectangle to be cut: the
        # capture holds what is on screen, strokes included.
        s.click(p.x + OPTION1[0], p.y + OPTION1[1])
        s.drag(STROKE)
        # The whole stroke, up to its end: what the capture must show.
        wait_until(lambda: differences(s.screenshot(), desktop, stroke_end(STROKE)), 10,
                   "the end of the stroke on the canvas")
        on_screen = s.screenshot()

        # 保存: the selection window shows that screen, pixel for pixel.
        s.click(p.x + OPTION13[0], p.y + OPTION13[1])
        selection = s.wait_window("^選択範囲ツール")
        g = s.geometry(selection)
        self.assertEqual((g.x, g.y, g.width, g.height), (0, 0, s.width, s.height))
        wait_until(lambda: s.is_above(palette, selection), 5, "the palette above the selection")
        wait_until(lambda: differences(s.screenshot(), on_screen, CUT) is None, 10,
                   "the capture shown in the selection window")
        expected = on_screen.crop(CUT)

        # The drag: a dotted band while it lasts, the dialog on release.
        left, top, right, bottom = CUT
        s.press(left, top)
        for i in range(1, 6):
            s.move(left + (right - left) * i // 5, top + (bottom - top) * i // 5)
            time.sleep(0.02)
        band = s.screenshot()
        self.assertIsNotNone(differences(band, on_screen, CUT), "no rubber band")
        s.release(right, bottom)
        dialog = s.wait_window("^ 保存")
        wait_until(lambda: s.is_above(dialog, selection), 5, "the dialog above the selection")

        # The path, typed into the path box; then 保存.
        d = wait_until(lambda: self.mapped(s, dialog), 10, "the dialog's place")
        s.click(d.x + TEXT1[0], d.y + TEXT1[1])
        s.type_text(path)
        s.click(d.x + COMMAND2[0], d.y + COMMAND2[1])

        # "保存完了", above everything; OK dismisses it.
        box = s.wait_window("^ +(— TORVELIN)?$")
        wait_until(lambda: s.is_above(box, selection), 5, "the message box above the selection")
        self.assertFalse(os.path.exists(path + ".bmp"))
        s.key("Return")
        s.wait_no_window("^選択範囲ツール")
        s.wait_no_window("^ 保存")
        self.assertTrue(program.running())

        if not check_file:
            return expected
        with Image.open(path) as saved:
            self.assertEqual(saved.format, "BMP")
            self.assertEqual(saved.size, expected.size)
            self.assertIsNone(differences(saved.convert("RGB"), expected),
                              "the file differs from the screen")
        # What was cut is what the stroke crossed, not the bare desktop.
        self.assertIsNotNone(differences(expected, desktop.crop(CUT)))

    # -- helpers --

    def at_place(self, s, palette):
        g = s.geometry(palette)
        return g if (g.x, g.y) == PALETTE else None

    def mapped(self, s, window):
        return s.geometry(window) if s.is_viewable(window) else None


if __name__ == "__main__":
    main()
