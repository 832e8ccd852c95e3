# SPDX-License-Identifier: GPL-3.0-or-later
"""Pointer input of the full-screen windows on a real X server.

The canvas and the selection window read their presses, moves and releases
on the program's main thread: the toolkit's own reader thread sleeps through
a drag on them, and what the pointer does still lands (a stroke, the rubber
band). Moves that come within one display frame are handed on together at
the frame's end: every one of them, in order, and before a click that the
toolkit reads on the palette right after them. The save dialog that the
rubber band's release opens is the window the keyboard goes to, under
openbox and without a window manager.

Each case runs the program on its own Xvfb, with no window manager and under
openbox, with real pointer input through xdotool.
"""

import glob
import time
import unittest

from harness import Session, differences, main, same_outside, wait_until

TWIPS = 15  # per pixel at 96 dpi

PALETTE = (356, 22)  # the palette's client area
PLAIN_PEN = ((2265 + 465 / 2) / TWIPS, (15 + 255 / 2) / TWIPS)  # 普通
SAVE_TOOL = ((5745 + 465 / 2) / TWIPS, (300 + 255 / 2) / TWIPS)  # 保存
CLEAR = ((780 + 495 / 2) / TWIPS, (300 + 240 / 2) / TWIPS)  # 削除
INK = (0, 0, 0)

# The toolkit's thread that reads its X connection.
READER_THREAD = "QXcbEventQueue"
MOVES = 150
# Wake-ups of the reader that the moves may cost all told (with the toolkit
# reading them, each move wakes it).
SPARE_WAKEUPS = MOVES // 10

SCREENS = [False, True]  # window manager or not


def wakeups(pid, name):
    """How often the program's thread `name` has slept and woken so far."""
    for task in glob.glob("/proc/%d/task/*" % pid):
        try:
            with open(task + "/comm") as f:
                if f.read().strip() != name:
                    continue
            with open(task + "/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except OSError:
            continue
        return (int(fields["voluntary_ctxt_switches"])
                + int(fields["nonvoluntary_ctxt_switches"]))
    raise AssertionError("the program has no thread %s" % name)


def path(start, end, count):
    (x0, y0), (x1, y1) = start, end
    return [(x0 + (x1 - x0) * i // count, y0 + (y1 - y0) * i // count + (i % 3))
            for i in range(count + 1)]


class PointerInput(unittest.TestCase):

    def test_a_drag_leaves_the_toolkits_reader_asleep(self):
        for wm in SCREENS:
            with self.subTest("openbox" if wm else "no window manager"):
                with Session(1280, 1024, wm=wm) as s:
                    self.run_drags(s)

    def test_the_dialog_a_release_opens_takes_the_keyboard(self):
        for wm in SCREENS:
            with self.subTest("openbox" if wm else "no window manager"):
                with Session(1280, 1024, wm=wm) as s:
                    self.run_dialog_focus(s)

    def test_moves_within_a_frame_land_in_order(self):
        for wm in SCREENS:
            with self.subTest("openbox" if wm else "no window manager"):
                with Session(1280, 1024, wm=wm) as s:
                    self.run_quick_strokes(s)

    def run_quick_strokes(self, s):
        desktop = s.pattern()
        s.set_background(desktop)
        s.start()
        palette = s.wait_window("^TORVELIN$")
        p = wait_until(lambda: self.at_place(s, palette), 10, "the palette at its place")
        s.click(p.x + PLAIN_PEN[0], p.y + PLAIN_PEN[1])
        time.sleep(0.3)

        # A zigzag sent as fast as xdotool goes, a few milliseconds for all
        # of it: each corner is a move of its own, and the line passes
        # through every one of them only if every move was handed on. (The
        # press comes on its own first: under openbox, moves right after it
        # go to the window manager's grab.)
        zigzag = [(300 + 7 * i, 400 + 40 * (i % 2)) for i in range(80)]
        self.quick_stroke(s, zigzag, [])
        wait_until(lambda: differences(s.screenshot(), desktop, (300, 400, 860, 441)), 10,
                   "the zigzag on the canvas")
        time.sleep(0.3)
        shot = s.screenshot()
        missed = [c for c in zigzag[1:-1] if shot.getpixel(c)[:3] != INK]
        self.assertEqual(missed, [], "corners of the zigzag not drawn")

        # A stroke and, at once after its release, "削除" on the palette: the
        # click comes after every move of the stroke, which it wipes away.
        clear = (p.x + CLEAR[0], p.y + CLEAR[1])
        stroke = [(300 + 5 * i, 600 + (i % 3)) for i in range(120)]
        self.quick_stroke(s, stroke, ["mousemove", int(clear[0]), int(clear[1]), "click", 1])
        time.sleep(0.5)
        g = s.geometry(palette)
        box = g.frame or (g.x, g.y, g.x + g.width, g.y + g.height)
        self.assertIsNone(same_outside(s.screenshot(), desktop, [box]),
                          "a move of the stroke was drawn after the click on 削除")

    def quick_stroke(self, s, points, then):
        s.press(*points[0])
        time.sleep(0.3)
        chain = []
        for x, y in points[1:]:
            chain += ["mousemove", x, y]
        s.xdotool(*chain, "mouseup", 1, *then)

    def run_drags(self, s):
        desktop = s.pattern()
        s.set_background(desktop)
        program = s.start()
        palette = s.wait_window("^TORVELIN$")
        p = wait_until(lambda: self.at_place(s, palette), 10, "the palette at its place")

        # A stroke across the canvas.
        s.click(p.x + PLAIN_PEN[0], p.y + PLAIN_PEN[1])
        stroke = path((300, 500), (1000, 700), MOVES)
        self.drag_quietly(s, program, stroke, "the canvas", release=True)
        wait_until(lambda: differences(s.screenshot(), desktop, (300, 500, 1001, 703)), 10,
                   "the stroke on the canvas")

        # The rubber band on the selection window (its release opens the
        # save dialog, whose own events are the toolkit's).
        s.click(p.x + SAVE_TOOL[0], p.y + SAVE_TOOL[1])
        selection = s.wait_window("^選択範囲ツール")
        wait_until(lambda: s.is_above(palette, selection), 5, "the palette above the selection")
        time.sleep(0.5)
        shown = s.screenshot()
        band = path((500, 300), (900, 600), MOVES)
        self.drag_quietly(s, program, band, "the selection window", release=False)
        wait_until(lambda: differences(s.screenshot(), shown, (500, 300, 901, 603)), 10,
                   "the rubber band")
        s.release(*band[-1])
        s.wait_window("^ 保存")
        self.assertTrue(program.running())

    def run_dialog_focus(self, s):
        s.set_background(s.pattern())
        program = s.start()
        palette = s.wait_window("^TORVELIN$")
        p = wait_until(lambda: self.at_place(s, palette), 10, "the palette at its place")
        s.click(p.x + SAVE_TOOL[0], p.y + SAVE_TOOL[1])
        selection = s.wait_window("^選択範囲ツール")
        wait_until(lambda: s.is_above(palette, selection), 5, "the palette above the selection")
        time.sleep(0.5)
        # A while after the palette's click: the user's last action is the
        # drag's, on the selection window.
        time.sleep(1)
        s.drag(path((500, 300), (800, 550), 10), step_delay=0.02)
        dialog = s.wait_window("^ 保存")
        wait_until(lambda: s.is_viewable(dialog), 10, "the dialog shown")
        wait_until(lambda: self.focused(s) == s.top_level_of(dialog), 10,
                   "the keyboard's focus in the save dialog")
        self.assertTrue(program.running())

    # -- helpers --

    def drag_quietly(self, s, program, points, where, release):
        """Drags through `points` with the first button, counting the toolkit
        reader's wake-ups over the moves. The press comes first, on its own:
        what it sets off (the window manager's focus change, the palette
        raised over the canvas) is the toolkit's to read."""
        s.press(*points[0])
        time.sleep(0.5)
        before = wakeups(program.pid, READER_THREAD)
        chain = []
        for x, y in points[1:]:
            chain += ["sleep", 0.005, "mousemove", x, y]
        s.xdotool(*chain)
        woken = wakeups(program.pid, READER_THREAD) - before
        if release:
            s.release(*points[-1])
        self.assertLess(woken, SPARE_WAKEUPS, "the toolkit's reader woke %d times for %d moves "
                        "on %s" % (woken, MOVES, where))

    def at_place(self, s, palette):
        g = s.geometry(palette)
        return g if (g.x, g.y) == PALETTE else None

    def focused(self, s):
        out = s.xdotool("getwindowfocus", "-f").strip()
        return s.top_level_of(int(out)) if out.isdigit() else None


if __name__ == "__main__":
    main()
