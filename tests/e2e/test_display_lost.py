# SPDX-License-Identifier: GPL-3.0-or-later
"""The X server going away under the running program: it ends promptly with
one clear line, never hangs and never crashes."""

import signal
import unittest

from harness import Session, main


class DisplayLost(unittest.TestCase):
    def check_ends_cleanly(self, wm, busy):
        with Session(640, 480, wm=wm) as s:
            program = s.start()
            s.wait_window("^TORVELIN$")
            if busy:
                # A stroke in progress: the pointer held down over the canvas.
                s.run(["xdotool", "mousemove", "100", "300", "mousedown", "1",
                       "mousemove", "160", "340"])
            s._xvfb.send_signal(signal.SIGKILL)
            s._xvfb.wait(5)
            code = program.wait(timeout=20)  # generous: CI machines may be loaded
            err = program.stderr()
            self.assertGreater(code, 0, "ended by signal %d or with success: %s" % (code, err))
            # One line of ours: not the toolkit's and Xlib's, once for each
            # connection and thread that noticed.
            self.assertEqual(err, 'torvelin: lost the connection to the X display "%s"\n'
                             % s.display)
            for fatal in ("AddressSanitizer", "runtime error", "Segmentation", "Aborted"):
                self.assertNotIn(fatal, err)

    def test_idle_without_window_manager(self):
        self.check_ends_cleanly(wm=False, busy=False)

    def test_during_a_stroke_under_openbox(self):
        self.check_ends_cleanly(wm=True, busy=True)


if __name__ == "__main__":
    main()
