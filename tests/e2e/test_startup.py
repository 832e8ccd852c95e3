# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up on a real X server: the frozen desktop, the palette above it, quit.

Each case runs the program on its own Xvfb, with no window manager and under
openbox, and looks only at what a user sees: screenshots of the whole
screen, and real pointer input.
"""

import os
import shutil
import signal
import subprocess
import unittest

import harness
from harness import Session, main, program_path, same_outside, differences, wait_until

# The palette's client area: (5340, 330) twips, 6435 x 600, at 15 twips a pixel.
PALETTE = (356, 22, 429, 40)
# "終了": left 195, top 300, 600 x 240 twips; its centre in client pixels.
QUIT = ((195 + 600 / 2) / 15, (300 + 240 / 2) / 15)
# The palette's back colour 0x00C0E0FF, where no control covers it.
PALETTE_BACK = (255, 224, 192)
PALETTE_BARE_SPOTS = [(1, 38), (427, 38), (200, 38)]

SCREENS = [
    # width, height, window manager
    (1280, 1024, False),
    (1280, 1024, True),
    (3840, 2160, False),
]


def describe(width, height, wm):
    return "%dx%d %s" % (width, height, "openbox" if wm else "no window manager")


def full_screen_mappings(pid, screen_bytes):
    """The names of the memory mappings of `pid` (heap, shared memory, no
    files) at least a screen large that hold at least half a screen's pixels
    resident, once for each whole screen they hold."""
    found = []
    name, size = None, 0
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and ":" not in fields[0]:
                start, end = (int(v, 16) for v in fields[0].split("-"))
                name, size = (fields[5] if len(fields) > 5 else ""), end - start
            elif fields[0] == "Rss:":
                rss = int(fields[1]) * 1024
                pixels = name in ("", "[heap]") or name.startswith(("/SYSV", "/memfd:"))
                if pixels and size >= screen_bytes and rss >= screen_bytes // 2:
                    found += [name] * max(1, int(rss / screen_bytes + 0.25))
    return found


class Startup(unittest.TestCase):

    def test_start_freeze_and_quit(self):
        for width, height, wm in SCREENS:
            with self.subTest(describe(width, height, wm)):
                with Session(width, height, wm=wm) as s:
                    self.run_startup(s)

    def run_startup(self, s):
        desktop = s.pattern()
        s.set_background(desktop)
        program = s.start()
        canvas = s.wait_window("^Form1")
        # The palette is built and shown once while loading, then hidden
        # until the canvas is up: look for it once the canvas is shown.
        palette = s.wait_window("^TORVELIN$")

        # The canvas covers the screen; the palette's client area is where
        # it was put, whatever frame the window manager adds.
        c = s.geometry(canvas)
        self.assertEqual((c.x, c.y, c.width, c.height), (0, 0, s.width, s.height))
        p = wait_until(lambda: self.placed(s, palette), 10, "the palette at its place")
        self.assertEqual((p.x, p.y, p.width, p.height), PALETTE)
        self.assertTrue(s.is_above(palette, canvas), "the palette is under the canvas")
        # The canvas stays out of the task bar; the palette is in it.
        wait_until(lambda: "_NET_WM_STATE_SKIP_TASKBAR" in self.wm_state(s, canvas), 10,
                   "the canvas marked to stay out of the task bar")
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", self.wm_state(s, palette))

        # What the user sees: the frozen desktop everywhere but under the
        # palette, and the palette itself painted.
        self.wait_screen(s, desktop, [p.frame], "the frozen desktop around the palette")
        shot = s.screenshot()
        for x, y in PALETTE_BARE_SPOTS:
            self.assertEqual(shot.getpixel((p.x + x, p.y + y)), PALETTE_BACK,
                             "palette background at client (%d, %d)" % (x, y))
        self.assertIsNotNone(differences(shot, desktop, p.box), "the palette is not painted")
        # The frozen desktop is held once: the canvas shows its picture
        # without a window buffer of the screen's size besides it.
        held = full_screen_mappings(program.pid, s.width * s.height * 4)
        self.assertEqual(len(held), 1, "full-screen mappings: %s" % held)

        # The palette was not frozen into the canvas: moved away, it leaves
        # the frozen desktop behind.
        p = self.move_palette(s, palette, s.width - 600, s.height - 200)
        self.wait_screen(s, desktop, [p.frame], "the frozen desktop where the palette was")

        # The canvas holds its own picture: a new desktop background does
        # not show through, even where the canvas repaints.
        s.set_background(s.pattern(seed=1), verify=False)
        p = self.move_palette(s, palette, 100, 100)
        self.wait_screen(s, desktop, [p.frame], "the frozen desktop after the background changed")

        # Clicking the canvas keeps the palette above it.
        before = s.screenshot().crop(p.box)
        s.click(s.width // 2, s.height // 2)
        wait_until(lambda: s.is_above(palette, canvas), 5, "the palette above the canvas")
        self.assertIsNone(differences(s.screenshot().crop(p.box), before),
                          "the palette is covered after a click on the canvas")

        # "終了", clicked for real, ends the program at once and cleanly.
        s.click(round(p.x + QUIT[0]), round(p.y + QUIT[1]))
        self.assertEqual(program.wait(10), 0, program.stderr())
        # All windows are gone, and the new background was really set.
        self.wait_screen(s, s.pattern(seed=1), [], "the bare desktop after quitting")

    # -- helpers --

    def wm_state(self, s, window):
        return s.run(["xprop", "-id", str(window), "_NET_WM_STATE"], check=False)

    def placed(self, s, palette):
        g = s.geometry(palette)
        return g if (g.x, g.y, g.width, g.height) == PALETTE else None

    def move_palette(self, s, palette, x, y):
        s.move_window(palette, x, y)
        return wait_until(lambda: self.moved(s, palette, x, y), 10, "the palette to move")

    def moved(self, s, palette, x, y):
        g = s.geometry(palette)
        return g if g.frame[:2] == (x, y) or (g.x, g.y) == (x, y) else None

    def wait_screen(self, s, expected, holes, what):
        wait_until(lambda: same_outside(s.screenshot(), expected, holes) is None, 10, what)


class NoDisplay(unittest.TestCase):
    """Without a reachable X server the program says so in one line and
    ends with an error, without crashing."""

    def run_without_display(self, display, more=None, without=()):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM") + tuple(without)}
        if display is not None:
            env["DISPLAY"] = display
        env.update(more or {})
        r = subprocess.run([program_path()], env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=20)
        return self.one_line(r.returncode, r.stderr)

    def one_line(self, code, err):
        lines = err.splitlines()
        self.assertGreater(code, 0, "exit code %d, stderr: %r" % (code, err))
        self.assertEqual(len(lines), 1, err)
        self.assertTrue(lines[0].startswith("torvelin: "), err)
        for word in ("abort", "core dumped", "qt.qpa", "could not connect", "error:"):
            self.assertNotIn(word, err.lower())
        return lines[0]

    def test_no_display_variable(self):
        self.assertIn("DISPLAY", self.run_without_display(None))

    def test_display_without_server(self):
        number = self.free_display()
        self.assertIn(":%d" % number, self.run_without_display(":%d" % number))

    def test_server_that_refuses_the_program(self):
        with Session(authorised=False) as s:
            program = s.start()
            code = program.wait(20)
            line = self.one_line(code, program.stderr())
            self.assertIn('"%s"' % s.display, line)
            # The server's own reason, in our line.
            self.assertIn("Authorization required", line)

    def test_wayland_display_without_a_runtime_folder(self):
        # libwayland finds the compositor's socket in XDG_RUNTIME_DIR.
        for display in (None, ":%d" % self.free_display()):
            with self.subTest(DISPLAY=display):
                line = self.run_without_display(display, {"WAYLAND_DISPLAY": "wayland-7"},
                                                without=("XDG_RUNTIME_DIR",))
                self.assertIn('"wayland-7"', line)
                self.assertIn("XDG_RUNTIME_DIR", line)

    def free_display(self):
        return next(n for n in range(4100, 5000)
                    if not os.path.exists("/tmp/.X11-unix/X%d" % n)
                    and not os.path.exists("/tmp/.X%d-lock" % n))


class Stopping(unittest.TestCase):
    """A session's stop cut short still stops the X server and the window
    manager, and says what cut it short."""

    def test_a_signal_while_a_helper_stops(self):
        # CTest ends a test that runs too long with SIGTERM, which may come
        # while the session stops; here a helper sends it as it is told to
        # stop, and runs on.
        previous = signal.signal(signal.SIGTERM, harness._raise_timeout)
        self.addCleanup(signal.signal, signal.SIGTERM, previous)
        s = Session(wm=True)
        self.addCleanup(shutil.rmtree, s._tmp, ignore_errors=True)
        self.addCleanup(s.close)
        with self.assertRaises(TimeoutError):
            with s:
                ready = s._path("helper.ready")
                helper = s.spawn(["sh", "-c", "trap 'kill -TERM %d' TERM; : > %s; "
                                  "while :; do sleep 0.1; done" % (os.getpid(), ready)])
                self.addCleanup(helper.wait)
                self.addCleanup(helper.kill)
                wait_until(lambda: os.path.exists(ready), 10, "the helper to start")
        self.assertIsNone(helper.poll(), "the helper stopped: the signal never came")
        self.assertIsNotNone(s._openbox.poll(), "openbox runs on")
        self.assertIsNotNone(s._xvfb.poll(), "the X server runs on")


if __name__ == "__main__":
    main()
