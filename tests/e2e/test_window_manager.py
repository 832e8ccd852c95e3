# SPDX-License-Identifier: GPL-3.0-or-later
"""The windows among other programs' windows, with no window manager and
under openbox: which stay on top and which do not, what frames they ask
for, a window-manager close of the canvas, and a palette that someone else
took off the screen."""

import os
import re
import time
import unittest

from PIL import Image

from harness import Session, differences, main, wait_until, settled_window

TWIPS = 15  # per pixel at 96 dpi


def centre(left, top, width, height):
    return round((left + width / 2) / TWIPS), round((top + height / 2) / TWIPS)


OPTION13 = centre(5745, 300, 465, 255)    # 保存 (the tool)
COMMAND1 = centre(195, 300, 600, 240)     # 終了
COMMAND2 = centre(1260, 300, 660, 240)    # 色設定
PREVIEW = centre(2010, 600, 1020, 285)    # プレビュー in the save dialog
PALETTE_BARE = (200, 38)                  # palette background, no control there

# The Motif hints' fields and bits.
MWM_FUNC = {"resize": 0x2, "move": 0x4, "minimize": 0x8, "maximize": 0x10, "close": 0x20}
MWM_DECOR = {"border": 0x2, "resizeh": 0x4, "title": 0x8, "menu": 0x10, "minimize": 0x20,
             "maximize": 0x40}


def modes():
    return ((False, "no window manager"), (True, "openbox"))


class Arrangement(unittest.TestCase):

    # -- helpers --

    def start(self, s):
        s.set_background(s.pattern())
        program = s.start()
        canvas = s.wait_window("^Form1")
        palette, _ = settled_window(s, "^TORVELIN$")
        return program, canvas, palette

    def open_save_dialog(self, s, palette):
        p = s.geometry(palette)
        s.click(p.x + OPTION13[0], p.y + OPTION13[1])
        selection = s.wait_window("^選択範囲ツール")
        s.drag([(600, 500), (700, 560), (800, 620)])
        dialog, _ = settled_window(s, "^ 保存")
        return selection, dialog

    def other_program(self, s):
        """Another program's window, in front."""
        path = os.path.join(s._tmp, "other.png")
        Image.new("RGB", (300, 200), (200, 30, 30)).save(path)
        s.spawn(["display", "-title", "OtherProgram", "-geometry", "+800+700", path])
        other = s.wait_window("^OtherProgram$")
        self.bring_forward(s, other)
        return other

    def bring_forward(self, s, window):
        if s.wm:
            s.xdotool("windowactivate", window)
        else:
            s.xdotool("windowraise", window)

    def motif(self, s, window):
        out = s.run(["xprop", "-id", str(window), "_MOTIF_WM_HINTS"], check=False)
        m = re.search(r"=\s*(.*)$", out.strip())
        self.assertIsNotNone(m, "no Motif hints on window %d: %r" % (window, out))
        return [int(v, 16) for v in m.group(1).split(",")]

    def allowed(self, s, window):
        return s.run(["xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS"], check=False)

    def stays(self, predicate, seconds, what):
        """`predicate` holds now and for `seconds` to come."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.assertTrue(predicate(), what)
            time.sleep(0.05)

    # -- the cases --

    def test_dialogs_above_our_windows_but_not_above_others(self):
        for wm, name in modes():
            with self.subTest(name), Session(1280, 1024, wm=wm) as s:
                program, canvas, palette = self.start(s)
                selection, dialog = self.open_save_dialog(s, palette)
                wait_until(lambda: s.is_above(dialog, selection), 5, "the dialog above ours")

                other = self.other_program(s)
                wait_until(lambda: s.is_above(other, dialog), 5,
                           "the other program in front of the dialog")
                self.stays(lambda: s.is_above(other, dialog), 1,
                           "the dialog came back above the other program")
                # The palette alone stays above everything (where a window
                # manager keeps "always on top" windows).
                if wm:
                    wait_until(lambda: s.is_above(palette, other), 5, "the palette on top")

                # The preview opens above our windows; a new window of ours
                # does not jump over the other program without a window
                # manager, and under one it gives way when that is used.
                # Under a window manager, back to the dialog first: it may
                # pass the click that focuses a window to what it restacks.
                if wm:
                    self.bring_forward(s, dialog)
                d = s.geometry(dialog)
                s.click(d.x + PREVIEW[0], d.y + PREVIEW[1])
                preview = wait_until(lambda: self.preview_of(s, program), 10, "the preview")
                wait_until(lambda: s.is_above(preview, selection), 5, "the preview above ours")
                if not wm:
                    self.stays(lambda: s.is_above(other, preview), 1,
                               "the preview went over the other program")
                self.bring_forward(s, other)
                wait_until(lambda: s.is_above(other, preview), 5,
                           "the other program in front of the preview")
                self.stays(lambda: s.is_above(other, preview) and s.is_above(other, dialog), 1,
                           "a dialog came back above the other program")

                # Back to our selection window: the dialogs are above it.
                s.click(1200, 400)
                if wm:
                    wait_until(lambda: s.is_above(dialog, selection)
                               and s.is_above(preview, selection), 5,
                               "the dialogs above the selection window")

    def preview_of(self, s, program, cut=(200, 120)):
        """The preview window: the program's mapped window the size of the
        cut-out (200 x 120 unless told) with its frame; it has no title of
        its own."""
        out = s.run(["xwininfo", "-root", "-tree"])
        for m in re.finditer(r"^\s+(0x[0-9a-f]+) [^:]*: \(\"torvelin\" \"torvelin\"\)\s+(\d+)x(\d+)",
                             out, re.M):
            w, width, height = int(m.group(1), 16), int(m.group(2)), int(m.group(3))
            if (cut[0] - 50 <= width <= cut[0] + 60 and cut[1] - 40 <= height <= cut[1] + 40
                    and s.is_viewable(w)):
                return w
        return None

    def test_colour_chooser_above_the_canvas_but_not_above_others(self):
        for wm, name in modes():
            with self.subTest(name), Session(1280, 1024, wm=wm) as s:
                program, canvas, palette = self.start(s)
                other = self.other_program(s)
                p = s.geometry(palette)
                s.click(p.x + COMMAND2[0], p.y + COMMAND2[1])
                chooser, _ = settled_window(s, "^Select Color$")
                wait_until(lambda: s.is_above(chooser, canvas), 5, "the chooser above the canvas")
                if not wm:
                    self.stays(lambda: s.is_above(other, chooser), 1,
                               "the chooser went over the other program")
                self.bring_forward(s, other)
                wait_until(lambda: s.is_above(other, chooser), 5,
                           "the other program in front of the chooser")
                self.stays(lambda: s.is_above(other, chooser), 1,
                           "the chooser came back above the other program")
                s.xdotool("windowactivate" if wm else "windowfocus", chooser)
                s.key("Escape")
                s.wait_no_window("^Select Color$")

    def test_frames(self):
        for wm, name in modes():
            with self.subTest(name), Session(1280, 1024, wm=wm) as s:
                program, canvas, palette = self.start(s)
                flags, functions, decorations = self.motif(s, palette)[:3]
                self.assertFalse(decorations & (MWM_DECOR["minimize"] | MWM_DECOR["maximize"]))
                self.assertFalse(functions & (MWM_FUNC["minimize"] | MWM_FUNC["maximize"]))

                selection, dialog = self.open_save_dialog(s, palette)
                flags, functions, decorations = self.motif(s, dialog)[:3]
                self.assertEqual(flags & 3, 3)
                self.assertFalse(functions & MWM_FUNC["move"], "the save dialog can be moved")
                self.assertTrue(functions & MWM_FUNC["resize"])
                self.assertTrue(decorations & MWM_DECOR["title"])
                self.assertTrue(decorations & MWM_DECOR["resizeh"])

                d = s.geometry(dialog)
                s.click(d.x + PREVIEW[0], d.y + PREVIEW[1])
                preview = wait_until(lambda: self.preview_of(s, program), 10, "the preview")
                flags, functions, decorations = self.motif(s, preview)[:3]
                self.assertEqual((flags & 3, functions, decorations),
                                 (3, MWM_FUNC["resize"], MWM_DECOR["border"]))
                if not wm:
                    continue

                # What openbox makes of it: the dialog keeps its place when
                # its title bar is dragged; the preview has a border and no
                # title bar.
                self.assertNotIn("_NET_WM_ACTION_MOVE", self.allowed(s, dialog))
                self.assertIn("_NET_WM_ACTION_RESIZE", self.allowed(s, dialog))
                self.assertNotIn("_NET_WM_ACTION_MOVE", self.allowed(s, preview))
                self.assertIn("_NET_WM_ACTION_RESIZE", self.allowed(s, preview))
                self.assertNotIn("_NET_WM_ACTION_MAXIMIZE", self.allowed(s, palette))
                d = s.geometry(dialog)
                title = (d.x + d.width // 2, (d.frame[1] + d.y) // 2)
                self.assertGreater(d.y - d.frame[1], 5, "the dialog has no title bar")
                s.drag([title, (title[0] + 60, title[1] + 40), (title[0] + 120, title[1] + 80)])
                time.sleep(0.3)
                moved = s.geometry(dialog)
                self.assertEqual((moved.x, moved.y), (d.x, d.y), "the save dialog moved")
                v = s.geometry(preview)
                left, top = v.x - v.frame[0], v.y - v.frame[1]
                self.assertGreater(left, 0, "the preview has no border")
                self.assertEqual(top, left, "the preview has a title bar")

    def test_window_manager_close_of_the_canvas_ends_the_program(self):
        for wm, name in modes():
            with self.subTest(name), Session(1280, 1024, wm=wm) as s:
                program, canvas, palette = self.start(s)
                if wm:
                    # What the window manager's close does (Alt+F4, a task
                    # bar's "close"), asked of openbox itself.
                    s.ask_window_manager_to_close(canvas)
                else:
                    s.send_close(canvas)
                self.assertEqual(program.wait(10), 0, program.stderr())
                self.assertEqual(s.find_windows("^TORVELIN$"), [])

    def test_the_palette_comes_back_whatever_hid_it(self):
        # Unmapped by another client, the palette is back within a tick; a
        # minimised palette (by the window manager, or parked by its own
        # double-click) stays minimised until the canvas's double-click
        # recalls it.
        for wm, name in modes():
            with self.subTest(name), Session(1280, 1024, wm=wm) as s:
                program, canvas, palette = self.start(s)
                for _ in range(2):
                    if wm:
                        s.xdotool("windowminimize", palette)
                        wait_until(lambda: not self.palette_shown(s), 5, "the palette minimised")
                        self.stays(lambda: not self.palette_shown(s), 0.5,
                                   "the minimised palette came back by itself")
                        self.assertIn("Iconic", s.run(["xprop", "-id", str(palette), "WM_STATE"]))
                        s.double_click(700, 600)
                    else:
                        s.xdotool("windowunmap", palette)
                    back = wait_until(lambda: self.palette_shown(s), 2, "the palette back")
                    if wm:
                        state = s.run(["xprop", "-id", str(back), "WM_STATE"])
                        self.assertIn("Normal", state)
                    palette = back

                if wm:
                    # Past the double-click time of the canvas's recall.
                    time.sleep(1)
                    p = s.geometry(palette)
                    s.double_click(p.x + PALETTE_BARE[0], p.y + PALETTE_BARE[1])
                    wait_until(lambda: not self.palette_shown(s), 5, "the palette parked")
                    self.stays(lambda: not self.palette_shown(s), 1, "the parked palette came back")
                    s.double_click(700, 600)
                    wait_until(lambda: self.palette_shown(s), 5, "the palette recalled")
                self.assertTrue(program.running())

    def test_a_parked_palette_leaves_the_screen_until_the_canvas_recalls_it(self):
        # Parked by a double-click on its background, the palette is
        # minimised: off the screen, the frozen desktop showing where it was,
        # whether or not a window manager is there to take it away. The
        # canvas's double-click brings it back, in front.
        for wm, name in modes():
            with self.subTest(name), Session(1280, 1024, wm=wm) as s:
                desktop = s.pattern()
                program, canvas, palette = self.start(s)
                p = s.geometry(palette)
                box = (p.x, p.y, p.x + p.width, p.y + p.height)
                self.assertIsNotNone(differences(s.screenshot(), desktop, box))
                under = desktop  # what the canvas shows there
                for _ in range(2):
                    s.double_click(p.x + PALETTE_BARE[0], p.y + PALETTE_BARE[1])
                    wait_until(lambda: not self.palette_shown(s), 5, "the palette parked")
                    self.assertIn("Iconic", self.wm_state(s, palette))
                    wait_until(lambda: differences(s.screenshot(), under, box) is None, 5,
                               "the canvas where the palette was")
                    self.stays(lambda: not self.palette_shown(s), 1,
                               "the parked palette came back by itself")
                    # A click where "保存" was reaches the canvas, not the
                    # save tool.
                    s.click(p.x + OPTION13[0], p.y + OPTION13[1])
                    time.sleep(0.5)
                    self.assertEqual(s.find_windows("^選択範囲ツール"), [])
                    under = s.screenshot()

                    s.double_click(700, 600)
                    palette = wait_until(lambda: self.palette_shown(s), 5, "the palette recalled")
                    self.assertIn("Normal", self.wm_state(s, palette))
                    wait_until(lambda: s.is_above(palette, canvas), 5, "the palette above the canvas")
                    # Past the double-click time of the canvas's recall.
                    time.sleep(1)
                self.assertTrue(program.running())

    def test_quit_after_a_park_above_the_save_tools_windows(self):
        # Parked and recalled, the palette is above the selection window and
        # the preview, which show a picture of it: "終了" is the palette's
        # own and ends the program.
        for wm, name in modes():
            for preview in (False, True):
                with self.subTest(name, preview=preview), Session(1280, 1024, wm=wm) as s:
                    program, canvas, palette = self.start(s)
                    p = s.geometry(palette)
                    s.double_click(p.x + PALETTE_BARE[0], p.y + PALETTE_BARE[1])
                    wait_until(lambda: not self.palette_shown(s), 5, "the palette parked")
                    s.double_click(700, 600)
                    palette = wait_until(lambda: self.palette_shown(s), 5, "the palette recalled")
                    time.sleep(1)  # past the double-click time of the recall
                    s.click(p.x + OPTION13[0], p.y + OPTION13[1])
                    selection = s.wait_window("^選択範囲ツール")
                    wait_until(lambda: s.is_above(palette, selection), 5,
                               "the palette above the selection window")
                    if preview:
                        # A cut-out as wide as the palette: the preview
                        # reaches under it.
                        s.drag([(100, 300), (400, 500), (900, 700)])
                        dialog, _ = settled_window(s, "^ 保存")
                        d = s.geometry(dialog)
                        s.click(d.x + PREVIEW[0], d.y + PREVIEW[1])
                        shown = wait_until(lambda: self.preview_of(s, program, (800, 400)), 10,
                                           "the preview")
                        wait_until(lambda: s.is_above(palette, shown), 5,
                                   "the palette above the preview")
                    s.click(p.x + COMMAND1[0], p.y + COMMAND1[1])
                    self.assertEqual(program.wait(10), 0, program.stderr())

    def wm_state(self, s, window):
        return s.run(["xprop", "-id", str(window), "WM_STATE"], check=False)

    def palette_shown(self, s):
        ids = s.find_windows("^TORVELIN$")
        return ids[0] if ids and s.is_viewable(ids[0]) else None


if __name__ == "__main__":
    main()
