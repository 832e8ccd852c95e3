# SPDX-License-Identifier: GPL-3.0-or-later
"""How the program's windows behave when the user handles them, with one
test body for each behaviour, run on a Wayland compositor (sway; GNOME
Shell and KWin for the keyboard), where the program frames its windows itself inside
its full-screen host, and on an X server under openbox, whose frames are the
window manager's:

- a message box has the keyboard: Return and Space press its OK; while it
  is up, a click on the palette's 終了 does nothing;
- the save dialog, which cannot be moved, stays where it was put when its
  title bar is dragged;
- a double-click on the palette's title bar neither parks the palette nor
  ends persistent mode (a clear then still turns the canvas white); one on
  its own background parks it;
- a double-click just above the preview's picture, at the screen's top
  edge, does not end the program.

Everything is judged from screenshots and from what the program does.
"""

import os
import time
import unittest

from gnome import GNOME_NEEDED, GnomeSession
from harness import Session, differences, main, same_outside, wait_until
from wayland import KWIN_NEEDED, NEEDED, KWinSession, WaylandSession, require

TWIPS = 15  # per pixel at 96 dpi


def centre(left, top, width, height):
    """The centre of a control placed in twips, in client pixels."""
    return round((left + width / 2) / TWIPS), round((top + height / 2) / TWIPS)


PALETTE = (356, 22, 429, 40)              # the palette's client area
PALETTE_BACK = (255, 224, 192)            # its back colour where no control is
PALETTE_BARE = [(1, 38), (427, 38), (200, 38)]
QUIT = centre(195, 300, 600, 240)         # 終了
CLEAR = centre(780, 300, 495, 240)        # 削除
OPTION13 = centre(5745, 300, 465, 255)    # 保存
DIALOG = (228, 254, 341, 63)              # the save dialog's client area
TEXT1 = centre(45, 210, 4125, 300)        # its path box
COMMAND2 = centre(4215, 600, 870, 285)    # its 保存
COMMAND4 = centre(2010, 600, 1020, 285)   # its プレビュー
PREVIEW = (4, 4)                          # the preview's client area
CUT = ((640, 380), (990, 580))            # the rectangle dragged out
STRIP = 20                                # the host's title strip (Wayland)
WHITE = (255, 255, 255)
SPOT = (1000, 700)                        # a place on the canvas, clear of every window
CARET = (DIALOG[0] + 3, DIALOG[1] + 14, DIALOG[0] + 278, DIALOG[1] + 34)  # in the path box
# How long a window is watched for something that must not happen.
WATCH_S = 1.0


def box(left, top, width, height, margin=0):
    return (left - margin, top - margin, left + width + margin, top + height + margin)


class Desktop:
    """What the test bodies need of a session, whatever runs it."""

    def __init__(self, session):
        self.s = session

    def palette_shown(self):
        shot = self.s.screenshot()
        x, y = PALETTE[:2]
        return all(shot.getpixel((x + px, y + py)) == PALETTE_BACK for px, py in PALETTE_BARE)

    def start(self):
        """The program on a fresh pattern, the palette up: the pattern."""
        picture = self.s.pattern()
        self.show(picture)
        self.picture = picture
        self.program = self.s.start()
        wait_until(self.palette_shown, 20, "the palette at its place")
        return picture

    def click_palette(self, control):
        self.s.click(PALETTE[0] + control[0], PALETTE[1] + control[1])

    def click_dialog(self, control):
        self.s.click(DIALOG[0] + control[0], DIALOG[1] + control[1])

    def open_save_dialog(self):
        self.click_palette(OPTION13)
        time.sleep(1.0)  # the fresh capture in the selection window
        (px, py), (rx, ry) = CUT
        self.s.press(px, py)
        for i in range(1, 6):
            self.s.move(px + (rx - px) * i // 5, py + (ry - py) * i // 5)
            time.sleep(0.02)
        self.s.release(rx, ry)
        wait_until(self.dialog_shown, 10, "the save dialog")

    def settled(self):
        """The screen once it stays as it is (but for the caret blinking in
        the path box): the picture."""
        def same_twice():
            first = self.s.screenshot()
            time.sleep(0.2)
            return first if same_outside(self.s.screenshot(), first, [CARET]) is None else None
        return wait_until(same_twice, 10, "the screen to settle")

    def dialog_shown(self):
        """Whether the save dialog shows over the picture that was frozen."""
        return differences(self.s.screenshot(), self.picture, box(*DIALOG)) is not None


class X11Desktop(Desktop):
    name = "X11 under openbox"

    def show(self, picture):
        self.s.set_background(picture)

    def path(self, name):
        return os.path.join(self.s._tmp, name)

    def title_bar(self, name):
        g = self.s.geometry(self.s.wait_window(name))
        return g.x + g.width // 2, (g.frame[1] + g.y) // 2

    def palette_title(self):
        return self.title_bar("^TORVELIN$")

    def dialog_title(self):
        return self.title_bar("^ 保存")

    def box_shown(self):
        return bool(self.s.find_windows("^ +(— TORVELIN)?$"))


class SwayDesktop(Desktop):
    name = "sway"

    def show(self, picture):
        self.s.show_picture(picture)

    def path(self, name):
        return self.s.path(name)

    def palette_title(self):
        return PALETTE[0] + 100, PALETTE[1] - STRIP // 2

    def dialog_title(self):
        return DIALOG[0] + DIALOG[2] // 2, DIALOG[1] - STRIP // 2

    def box_shown(self):
        return any(w[0].strip() in ("", "TORVELIN", "— TORVELIN") and w[0] != "Torvelin"
                   for w in self.s.windows())


class GnomeDesktop(SwayDesktop):
    """GNOME Shell lists no windows: a message box is up while the newest
    window of the program is one with the keyboard and the screen shows
    more than before it came."""

    name = "GNOME Shell"

    def box_shown(self):
        if not self.s.message_box_focused():
            return False
        return same_outside(self.s.screenshot(), self.calm, self.changing) is not None

    def before_box(self):
        self.calm = self.s.screenshot()
        # The path box's caret blinks; the palette is left out too.
        self.changing = [box(*DIALOG, margin=2), box(*PALETTE, margin=STRIP)]


class KWinDesktop(GnomeDesktop):
    """KWin, with the program installed as KWin wants it for its pictures.
    Its fake input has keys but types no text, and no window list is read:
    a message box is up while the screen shows more than before it came."""

    name = "KWin"

    def start(self):
        picture = self.s.pattern()
        self.show(picture)
        self.picture = picture
        self.program = self.s.start(program=self.s.installed_program, copy=False)
        wait_until(self.palette_shown, 20, "the palette at its place")
        return picture

    def box_shown(self):
        return same_outside(self.s.screenshot(), self.calm, self.changing) is not None


class WindowBehaviour(unittest.TestCase):

    # -- the sessions --

    def on_x11(self, body):
        with self.subTest("X11 under openbox"), Session(1280, 1024, wm=True) as s:
            body(X11Desktop(s))

    def on_sway(self, body):
        require(self, NEEDED)
        with self.subTest("sway"), WaylandSession(1920, 1080, 1) as s:
            body(SwayDesktop(s))

    def on_gnome(self, body):
        require(self, GNOME_NEEDED)
        with self.subTest("GNOME Shell"), GnomeSession(1920, 1080) as s:
            s.set_permission("yes")
            body(GnomeDesktop(s))

    def on_kwin(self, body):
        require(self, KWIN_NEEDED)
        with self.subTest("KWin"), KWinSession(1920, 1080, 1, installed=True) as s:
            body(KWinDesktop(s))

    # -- message boxes --

    def test_message_boxes_have_the_keyboard(self):
        for run in (self.on_sway, self.on_x11, self.on_gnome):
            run(self.message_boxes)
        # KWin's fake input types no text: the failed saves only.
        self.on_kwin(self.failed_saves)

    def message_boxes(self, d):
        """Two failed saves (the path box empty) and a good one: each box
        goes with a key, Return or Space, and only then does the save dialog
        react again."""
        self.failed_saves(d)
        # The dialog is still up and saves now.
        path = d.path("cut.bmp")
        d.click_dialog(TEXT1)
        d.s.type_text(path)
        time.sleep(0.5)  # the keys come through another client than the pointer
        self.show_box(d)
        self.assertTrue(os.path.exists(path))
        # The save dialog closes once the box has gone.
        d.s.key("Return")
        wait_until(lambda: not d.dialog_shown(), 10, "the save dialog to close")
        self.assertTrue(d.program.running())

    def failed_saves(self, d):
        """Two saves with the path box empty: each one's box goes with a
        key, Return then Space; while it is up, 終了 does nothing."""
        d.start()
        d.open_save_dialog()
        for key in ("Return", "space"):
            self.show_box(d)
            # Modal: the palette does not react meanwhile.
            d.click_palette(QUIT)
            time.sleep(WATCH_S)
            self.assertTrue(d.program.running(), "終了 worked under the message box")
            self.assertTrue(d.box_shown())
            d.s.key(key)
            wait_until(lambda: not d.box_shown(), 10, "the message box to go with %s" % key)
            self.assertTrue(d.program.running())
        # The save dialog is still up.
        self.assertTrue(d.dialog_shown())

    def show_box(self, d):
        if hasattr(d, "before_box"):
            d.before_box()
        d.click_dialog(COMMAND2)
        wait_until(d.box_shown, 20, "the message box")

    # -- frames --

    def test_the_save_dialog_stays_where_it_was_put(self):
        for run in (self.on_sway, self.on_x11):
            run(self.unmovable_dialog)

    def unmovable_dialog(self, d):
        d.start()
        d.open_save_dialog()
        before = d.settled()
        x, y = d.dialog_title()
        d.s.drag([(x + 20 * i, y + 20 * i) for i in range(6)], step_delay=0.05)
        time.sleep(WATCH_S)
        # Where it was, exactly as it was, and nowhere else (but for the
        # caret blinking in its path box).
        self.assertIsNone(same_outside(d.s.screenshot(), before, [CARET]),
                          "the save dialog moved")

    def test_the_palette_title_bar_keeps_the_palette(self):
        for run in (self.on_sway, self.on_x11):
            run(self.palette_title_bar)

    def palette_title_bar(self, d):
        picture = d.start()
        self.assertNotEqual(picture.getpixel(SPOT), WHITE)
        d.s.double_click(*d.palette_title())
        time.sleep(WATCH_S)
        self.assertTrue(d.palette_shown(), "the palette parked")
        # Persistent mode is still on: a clear turns the frozen desktop white.
        d.click_palette(CLEAR)
        wait_until(lambda: d.s.screenshot().getpixel(SPOT) == WHITE, 10,
                   "the canvas cleared to white")
        # Its own background parks it, past the double-click time of the clear.
        time.sleep(WATCH_S)
        d.s.double_click(PALETTE[0] + PALETTE_BARE[2][0], PALETTE[1] + PALETTE_BARE[2][1])
        wait_until(lambda: not d.palette_shown(), 10, "the palette parked")
        self.assertTrue(d.program.running())

    def test_the_preview_top_edge_does_not_end_the_program(self):
        for run in (self.on_sway, self.on_x11):
            run(self.preview_top_edge)

    def preview_top_edge(self, d):
        d.start()
        d.open_save_dialog()
        before = d.settled()
        d.click_dialog(COMMAND4)
        inside = (PREVIEW[0] + 20, PREVIEW[1] + 20, PREVIEW[0] + 300, PREVIEW[1] + 150)
        wait_until(lambda: differences(d.s.screenshot(), before, inside), 10, "the preview")
        time.sleep(WATCH_S)
        d.s.double_click(200, 1)
        time.sleep(WATCH_S)
        self.assertTrue(d.program.running(), "a double-click at the top edge ended the program")
        self.assertIsNotNone(differences(d.s.screenshot(), before, inside), "the preview went")


if __name__ == "__main__":
    main()
