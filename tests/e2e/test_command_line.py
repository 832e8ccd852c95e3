# SPDX-License-Identifier: GPL-3.0-or-later
"""The program takes no command line: Qt's own options given to it change
nothing, while what the desktop sets for every program (the display, the
scale factor, the window system) is still honoured."""

import os
import unittest

from harness import Session, main, wait_until, settled_window

# The palette's client area at 96 dpi, unscaled.
PALETTE = (356, 22, 429, 40)


class CommandLine(unittest.TestCase):

    def look(self, s, args=(), env=None):
        """Starts the program, waits for the palette at rest, and returns its
        geometry and its pixels; the program is then ended."""
        program = s.start(args, env)
        s.wait_window("^Form1")
        window, _ = settled_window(s, "^TORVELIN$")
        g = wait_until(lambda: s.geometry(window) if (s.geometry(window).x, s.geometry(window).y)
                       != (0, 0) else None, 10, "the palette placed")
        picture = wait_until(lambda: self.steady(s, g), 10, "the palette painted")
        self.assertTrue(program.running(), program.stderr())
        program.proc.terminate()
        program.wait(10)
        s.wait_no_window("^TORVELIN$")
        return g, picture

    def steady(self, s, g):
        a = s.screenshot().crop(g.box)
        b = s.screenshot().crop(g.box)
        return a if a.tobytes() == b.tobytes() else None

    def test_qt_options_are_ignored(self):
        with Session(1280, 1024) as s:
            s.set_background(s.pattern())
            sheet = os.path.join(s._tmp, "red.qss")
            with open(sheet, "w") as f:
                f.write("* { background: #ff0000; color: #00ff00; }\n")
            base, picture = self.look(s)
            self.assertEqual((base.x, base.y, base.width, base.height), PALETTE)
            cases = [
                ["-stylesheet", sheet],
                ["-stylesheet=" + sheet],
                ["-style", "windows"],
                ["-reverse"],
                ["-platform", "offscreen"],
                ["-display", ":4999"],
                ["-qwindowgeometry", "200x100+0+0"],
                ["--help", "some", "file.bmp"],
            ]
            for args in cases:
                with self.subTest(" ".join(a.replace(sheet, "FILE") for a in args)):
                    g, seen = self.look(s, args)
                    self.assertEqual((g.x, g.y, g.width, g.height), PALETTE)
                    self.assertEqual(seen.tobytes(), picture.tobytes(),
                                     "the palette looks different")

    def test_desktop_settings_are_honoured(self):
        with Session(1280, 1024) as s:
            s.set_background(s.pattern())
            # A window system we do not run on falls back to X11.
            for platform in ("offscreen", "xcb", "minimal;xcb"):
                with self.subTest(QT_QPA_PLATFORM=platform):
                    g, _ = self.look(s, env={"QT_QPA_PLATFORM": platform})
                    self.assertEqual((g.x, g.y, g.width, g.height), PALETTE)
            # The desktop's scale factor scales the palette.
            g, _ = self.look(s, env={"QT_SCALE_FACTOR": "2"})
            self.assertEqual((g.width, g.height), (2 * PALETTE[2], 2 * PALETTE[3]))


if __name__ == "__main__":
    main()
