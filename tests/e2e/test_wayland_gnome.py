# SPDX-License-Identifier: GPL-3.0-or-later
"""The program in a GNOME session, on a real headless GNOME Shell: pictures
come through the desktop portal, which asks the user first unless the
answer is already stored.

The stored answer is set in the portal's permission store before each run:
"yes" (the freeze, the palette, a stroke, 終了), "no" (one message, an end
without a window of ours before it), and none at all, where GNOME shows its
question and the program waits for it with no window of its own.
"""

import glob
import os
import time
import unittest

from gnome import GNOME_NEEDED, GnomeSession
from harness import differences, same_outside
from test_wayland import PALETTE, QUIT, palette_frame, palette_shown, run_save
from wayland import Failure, main, require, wait_until

# How long the program is watched while GNOME's question waits unanswered.
QUESTION_WATCH_S = 3
REFUSED = "GNOME refused to give one"
# How long a shell that never answers is given at each start.
MUTE_SHELL_S = 5


class Gnome(unittest.TestCase):

    def setUp(self):
        require(self, GNOME_NEEDED)

    def test_allowed_freeze_stroke_and_quit(self):
        for width, height in [(1920, 1080), (3840, 2160)]:
            with self.subTest("%dx%d" % (width, height)):
                with GnomeSession(width, height) as s:
                    s.set_permission("yes")
                    picture = s.pattern(seed=width // 1920)
                    s.show_picture(picture)
                    got, times = s.grab("portal", 3)
                    print("portal capture at %dx%d on GNOME: %s ms"
                          % (width, height, ", ".join("%.0f" % t for t in times)))
                    self.assertIsNone(differences(got, picture), "the portal's picture")
                    asked = s.portal_requests()
                    program = s.start()
                    self.check_frozen(s, picture)
                    print("exec to palette at %dx%d on GNOME: %.2f s (screenshots included)"
                          % (width, height, time.monotonic() - program.started))
                    # Start-up's two pictures before any window: one request.
                    self.assertEqual(s.portal_requests() - asked, 1)
                    self.check_stroke_and_quit(s, picture, program)
                    # The portal's pictures are the program's own business:
                    # none is left behind in the user's folders.
                    self.assertEqual(glob.glob(s.path("**/Screenshot*.png"), recursive=True), [])

    def check_frozen(self, s, picture):
        wait_until(lambda: palette_shown(s), 30, "the palette at its place")
        self.assertIsNone(same_outside(s.screenshot(), picture, [palette_frame(1)]),
                          "the canvas is not the picture")

    def check_stroke_and_quit(self, s, picture, program):
        frame = palette_frame(1)
        line = [(300 + 20 * i, 500 + 2 * i) for i in range(21)]
        s.drag(line)
        changed = wait_until(lambda: same_outside(s.screenshot(), picture, [frame]), 10,
                             "the stroke on the canvas")
        self.assertTrue(changed[0] >= 295 and changed[2] <= 710 and changed[1] >= 495
                        and changed[3] <= 545, changed)
        self.assertEqual(s.screenshot().getpixel((400, 510)), (0, 0, 0))
        time.sleep(0.3)
        s.click(PALETTE[0] + QUIT[0], PALETTE[1] + QUIT[1])
        self.assertEqual(program.wait(10), 0)

    def test_save_a_dragged_rectangle(self):
        # The save tool's fresh capture, the selection, the save dialog and
        # an exact file, as on sway: one cut from the middle, one from the
        # screen's top rows beside the palette, where the host's own
        # picture of the screen has nothing but the canvas.
        for cut in [(640, 380, 1013, 597), (10, 1, 340, 61)]:
            with self.subTest("cut %s" % (cut,)):
                with GnomeSession(1920, 1080) as s:
                    s.set_permission("yes")
                    run_save(self, s, s.path("cut"), cut)

    def test_refused_says_so_and_ends(self):
        with GnomeSession(1920, 1080) as s:
            s.set_permission("no")
            picture = s.pattern()
            s.show_picture(picture)
            program = s.start()
            # One message, and no window of ours but it.
            self.see_refusal(s, program, picture)

    def see_refusal(self, s, program, picture):
        """The refusal in one message box, its only window; Return ends it."""
        wait_until(lambda: REFUSED in self.message(program), 20, "the refusal message")
        s.wait_message_box()
        self.assertEqual(s.toplevels(), 1)
        self.assertTrue(program.running(), "the message went unseen")
        self.assertFalse(palette_shown(s))
        self.assertIsNotNone(differences(s.screenshot(), picture), "no message on screen")
        s.key("Return")
        self.assertEqual(program.wait(10), 1)

    def message(self, program):
        return "\n".join(line for line in program.stderr().splitlines()
                         if line.startswith("torvelin:"))

    def test_question_waited_for(self):
        with GnomeSession(1920, 1080) as s:
            s.set_permission("unset")
            picture = s.pattern()
            s.show_picture(picture)
            # GNOME asks; while the question is up, the program waits with
            # no window of its own. Its default answer is "Deny".
            program = self.start_asked(s, picture)
            s.key("Return")
            self.see_refusal(s, program, picture)

            # The answer was stored: the next start is refused at once.
            self.see_refusal(s, s.start(), picture)

            # Asked again and allowed: the freeze shows the picture, not the
            # question's shade over it.
            s.set_permission("unset")
            program = self.start_asked(s, picture)
            s.key("Tab")
            s.key("Return")
            self.check_frozen(s, picture)
            self.check_stroke_and_quit(s, picture, program)

    def start_asked(self, s, picture):
        program = s.start()
        wait_until(lambda: differences(s.screenshot(), picture), 20, "GNOME's question")
        asked = s.screenshot()
        time.sleep(QUESTION_WATCH_S)
        self.assertTrue(program.running())
        self.assertEqual(s.toplevels(), 0, "a window before the answer")
        self.assertIsNone(differences(s.screenshot(), asked), "the screen changed meanwhile")
        return program


class MuteShell(GnomeSession):
    """A shell that runs but, as far as the test can tell, never answers on
    the bus, given a few seconds each time: long enough to start the
    services it asks for."""

    shell_start_s = MUTE_SHELL_S

    def _shell_answers(self):
        return False


class Stopping(unittest.TestCase):
    """Whatever way a GNOME session ends, nothing of it runs on: not the
    shell, not what it or its bus started."""

    def setUp(self):
        require(self, GNOME_NEEDED)

    def test_a_shell_that_never_answers(self):
        s = MuteShell(1920, 1080)
        with self.assertRaises(Failure):
            with s:
                pass
        # Started again after the first never answered, then given up on.
        self.assertTrue(os.path.exists(s.path("gnome-shell-1.log")))
        self.assertEqual(s.running(), [])

    def test_an_input_helper_that_dies(self):
        s = GnomeSession(1920, 1080)
        with self.assertRaises(OSError):
            with s:
                self.assertNotEqual(s.running(), [])
                s._pointer.kill()
                s._pointer.wait()
                s.key("Escape")  # into a pipe nobody reads
        self.assertEqual(s.running(), [])


if __name__ == "__main__":
    main()
