# SPDX-License-Identifier: GPL-3.0-or-later
"""Activations of the canvas, and what its frozen picture takes in from them,
the same on X11 (Xvfb with openbox) and on Wayland (sway, KWin, GNOME Shell),
where the palette, the selection window and the save dialog all live in the
program's one full-screen window.

Until the first press on the canvas the canvas is in persistent mode, and
each time it becomes the program's active window again it copies the screen
into its frozen picture. So a click on the canvas after one on the palette
freezes the palette into it (parked, the palette leaves its picture
behind); and a message box closing over the save dialog gives the keyboard
back to the save dialog, never to the canvas, so no trace of the dialog or
of the selection's frame is ever frozen in. Each test body runs unchanged on
every desktop and is judged from screenshots alone.
"""

import os
import time
import unittest

from gnome import GNOME_NEEDED, GnomeSession
from harness import Session, differences, main, same_outside, settled_window, wait_until
from pictures import share_alike
from wayland import KWIN_NEEDED, NEEDED, KWinSession, WaylandSession, require

TWIPS = 15  # per pixel at 96 dpi
WIDTH, HEIGHT = 1920, 1080
STRIP = 20  # the title strip of a window inside the Wayland host


def centre(left, top, width, height):
    """The centre of a control placed in twips, in client pixels."""
    return round((left + width / 2) / TWIPS), round((top + height / 2) / TWIPS)


# The palette's client area: (5340, 330) twips, 6435 x 600.
PALETTE = (356, 22, 429, 40)
PALETTE_BARE = (200, 38)                  # palette background, no control there
PALETTE_BACK = (255, 224, 192)            # its colour, 0x00C0E0FF
OPTION3 = centre(3165, 15, 465, 255)      # 点線 (dotted line)
OPTION13 = centre(5745, 300, 465, 255)    # 保存 (the save tool)
COMMAND3 = centre(780, 300, 495, 240)     # 削除 (clear)
# The save dialog's client area lies at (3420, 3810) twips.
DIALOG = (3420 / TWIPS, 3810 / TWIPS)
TEXT1 = centre(45, 210, 4125, 300)        # its path box
SAVE = centre(4215, 600, 870, 285)        # its 保存
CANCEL = centre(3105, 600, 1020, 285)     # its キャンセル
BROWSE = centre(4200, 210, 885, 315)      # its 参照
CHOOSER = "Save As"                       # the save-file chooser's title
# The chooser's Cancel button, from its bottom-right corner.
CANCEL_FROM_CORNER = (50, 20)
CLICK = (900, 700)                        # a click on the canvas, away from everything
CUT = [(640 + 70 * i, 380 + 40 * i) for i in range(6)]  # the drag in the selection window
# A message box's OK button, from its bottom-right corner (the same with
# and without an icon).
OK_FROM_CORNER = (52, 23)
MESSAGE_BOX_S = 10


class X11Desk:
    """Xvfb with openbox: the program's windows are top-level windows."""

    k = 1  # device pixels per logical pixel

    def __init__(self, s):
        self.s = s

    def device(self, box):
        """A box in logical pixels in the screenshots' device pixels."""
        return tuple(round(v * self.k) for v in box)

    def path(self, name):
        """A file the program may write."""
        return self.s._path(name)

    def start(self, desktop):
        self.s.set_background(desktop)
        self.s.start()
        self.s.wait_window("^Form1")
        settled_window(self.s, "^TORVELIN$")
        wait_until(self.palette_shown, 10, "the palette at its place")

    def palette_shown(self):
        spot = self.device(at(PALETTE, PALETTE_BARE))
        return self.s.screenshot().getpixel(spot) == PALETTE_BACK

    def palette_frame(self):
        """The palette with whatever frames it, on the screen."""
        ids = self.s.find_windows("^TORVELIN$")
        return self.s.geometry(ids[0]).frame if ids else palette_box()

    def wait_active(self, name):
        """Waits for the window manager to make the window named `name`
        the active one (it does so a moment after the click)."""
        def active():
            out = self.s.run(["xdotool", "getactivewindow"], check=False).split()
            return out and int(out[0]) in self.s.find_windows(name)
        wait_until(active, 5, "the window %r active" % name)

    def wait_palette_active(self):
        self.wait_active("^TORVELIN$")

    def wait_selection(self):
        self.s.wait_window("^選択範囲ツール")
        time.sleep(0.5)

    def wait_dialog(self):
        settled_window(self.s, "^ 保存")

    def close_message_box(self):
        self.s.wait_window("^ +(— TORVELIN)?$")
        time.sleep(0.3)
        self.s.key("Return")
        self.s.wait_no_window("^ +(— TORVELIN)?$")

    def cancel_chooser(self):
        self.s.wait_window("^%s$" % CHOOSER)
        time.sleep(0.3)
        self.s.key("Escape")
        self.s.wait_no_window("^%s$" % CHOOSER)


class SwayDesk(X11Desk):
    """sway: the program's windows lie inside its one full-screen window,
    a message box is a window of its own that the compositor lists."""

    def __init__(self, s):
        super().__init__(s)
        self.k = s.scale

    def path(self, name):
        return self.s.path(name)

    def start(self, desktop):
        self.s.show_picture(desktop)
        self.s.start()
        wait_until(self.palette_shown, 20, "the palette at its place")

    def palette_frame(self):
        x, y, w, h = PALETTE
        return self.device((x, y - STRIP, x + w, y + h))

    def wait_palette_active(self):
        pass  # the program activates the windows inside its own at once

    def wait_selection(self):
        time.sleep(1.0)  # the fresh capture

    def wait_dialog(self):
        dx, dy = DIALOG
        spot = self.device((dx + 3, dy - STRIP / 2))
        wait_until(lambda: self.s.screenshot().getpixel(spot) == (0x2f, 0x4f, 0x7f), 10,
                   "the save dialog's strip")

    def message_box(self):
        return next((w[1] for w in self.s.windows() if w[0] != "Torvelin"
                     and w[0].strip() in ("", "TORVELIN", "— TORVELIN")), None)

    def close_message_box(self):
        # Its OK button is clicked: its keys are not what is tested here.
        box = wait_until(self.message_box, MESSAGE_BOX_S, "the message box")
        time.sleep(1.0)  # drawn and taking input
        x, y, w, h = box
        self.take_keyboard(box)
        self.s.click(x + w - OK_FROM_CORNER[0], y + h - OK_FROM_CORNER[1])
        wait_until(lambda: self.message_box() is None, MESSAGE_BOX_S, "the message box to close")

    def take_keyboard(self, box):
        """A click on the window's edge, where it has no control: sway gives
        it the keyboard, as a window manager gives a new dialog."""
        x, y, w, h = box
        self.s.click(x + 2, y + h // 2)
        time.sleep(0.5)

    def chooser(self):
        return next((w[1] for w in self.s.windows() if w[0] == CHOOSER), None)

    def cancel_chooser(self):
        # Its Cancel button is clicked: its keys are not what is tested here.
        box = wait_until(self.chooser, MESSAGE_BOX_S, "the chooser")
        time.sleep(1.0)  # drawn and taking input
        x, y, w, h = box
        self.take_keyboard(box)
        self.s.click(x + w - CANCEL_FROM_CORNER[0], y + h - CANCEL_FROM_CORNER[1])
        wait_until(lambda: self.chooser() is None, MESSAGE_BOX_S, "the chooser to close")


class KWinDesk(SwayDesk):
    """KWin: as sway, for what its session can do here (a pointer, no
    keyboard, no list of windows). KWin gives pictures of the screen only to
    the installed program, which is started where it was installed."""

    def start(self, desktop):
        self.s.show_picture(desktop)
        self.s.start(program=self.s.installed_program, copy=False)
        wait_until(self.palette_shown, 20, "the palette at its place")


class GnomeDesk(SwayDesk):
    """GNOME Shell: no list of windows; the message box takes the keyboard,
    and Return closes it."""

    def close_message_box(self):
        self.s.wait_message_box()
        time.sleep(0.3)
        self.s.key("Return")
        time.sleep(1.0)


def palette_box():
    x, y, w, h = PALETTE
    return (x, y, x + w, y + h)


def at(origin, control):
    return origin[0] + control[0], origin[1] + control[1]


class Bodies:
    """The test bodies, on a desk (one of the classes above)."""

    def check_palette_frozen_by_a_click_on_the_canvas(self, d):
        # 点線 on the palette, then a click on the canvas: the canvas's
        # activation copies the screen, palette included, into its frozen
        # picture. Parked, the palette leaves that picture behind, and a
        # stroke across it draws over it.
        s = d.s
        desktop = s.pattern()
        d.start(desktop)
        s.click(*at(PALETTE, OPTION3))
        d.wait_palette_active()
        time.sleep(0.5)
        s.click(*CLICK)
        time.sleep(0.5)
        shown = s.screenshot()
        # The copy is of the windows' pixels: the pointer, which the
        # compositor draws over them, stays out of it.
        x, y = CLICK
        around = d.device((x - 30, y - 30, x + 30, y + 30))
        self.assertIsNone(differences(shown, desktop, around), "the pointer in the canvas's picture")
        s.double_click(*at(PALETTE, PALETTE_BARE))
        time.sleep(1.0)  # past the double-click time
        y = PALETTE[1] + 30
        s.drag([(PALETTE[0] - 40 + 20 * i, y) for i in range(17)])
        band = d.device((PALETTE[0], y - 3, PALETTE[0] + 280, y + 4))
        wait_until(lambda: differences(s.screenshot(), shown, band), 10,
                   "the stroke over where the palette was")
        shot = s.screenshot()
        # Where the palette was, away from the stroke: its frozen picture.
        x0, y0, x1, y1 = palette_box()
        for box in (d.device((x0, y0, x1, y - 3)), d.device((x0, y + 4, x1, y1))):
            alike = share_alike(shot, shown, box)
            print("%s: %.3f of %s as the palette showed it" % (type(d).__name__, alike, box))
            self.assertGreater(alike, 0.95, "the palette is not in the canvas's picture")
            self.assertLess(share_alike(shot, desktop, box), 0.5)

    def check_no_trace_of_the_save_dialog(self, d, away, finish):
        # Nothing drawn yet: the canvas is still in persistent mode. The
        # keyboard goes from the save dialog to a window over it (`away`:
        # a message box, the chooser) and back to the save dialog, never
        # to the canvas.
        s = d.s
        desktop = s.pattern()
        d.start(desktop)
        s.click(*at(PALETTE, OPTION13))
        d.wait_selection()
        s.drag(CUT)
        d.wait_dialog()
        away(d)
        finish(self, d)
        # The selection window and the dialog gone, the canvas shows the
        # desktop as it froze it, outside the palette.
        holes = [d.palette_frame()]
        wait_until(lambda: same_outside(s.screenshot(), desktop, holes) is None, 10,
                   "the frozen desktop after the save dialog")
        # Nothing of them either in the canvas's picture: a stroke over
        # their places, then 削除, brings back the desktop.
        stroke = [(200 + 60 * i, 200 + 40 * i) for i in range(16)]
        s.drag(stroke)
        wait_until(lambda: same_outside(s.screenshot(), desktop, holes), 10, "the stroke")
        s.click(*at(PALETTE, COMMAND3))
        wait_until(lambda: same_outside(s.screenshot(), desktop, holes) is None, 10,
                   "the frozen desktop after 削除")


def save_to_a_path(test, d):
    """A path typed, 保存, and 保存完了 closed."""
    s = d.s
    path = d.path("cut.bmp")
    s.click(*at(DIALOG, TEXT1))
    s.type_text(path)
    time.sleep(0.5)  # the keys come from another client than the pointer
    s.click(*at(DIALOG, SAVE))
    wait_until(lambda: os.path.exists(path), 10, "the saved file")
    d.close_message_box()


def cancel(test, d):
    d.s.click(*at(DIALOG, CANCEL))


def message_box(d):
    """保存 with an empty path box, and its message box closed."""
    d.s.click(*at(DIALOG, SAVE))
    d.close_message_box()


def chooser(d):
    """参照, and the chooser cancelled."""
    d.s.click(*at(DIALOG, BROWSE))
    d.cancel_chooser()


# How the keyboard leaves the save dialog and comes back, then how the
# dialog ends.
ROUTES = [("message box, save", message_box, save_to_a_path),
          ("message box, cancel", message_box, cancel),
          ("chooser, save", chooser, save_to_a_path)]


class X11(Bodies, unittest.TestCase):

    def test_a_click_on_the_canvas_after_the_palette_freezes_the_palette(self):
        with Session(WIDTH, HEIGHT, wm=True) as s:
            self.check_palette_frozen_by_a_click_on_the_canvas(X11Desk(s))

    def test_no_trace_of_the_save_dialog_in_the_canvas(self):
        for name, away, finish in ROUTES:
            with self.subTest(name), Session(WIDTH, HEIGHT, wm=True) as s:
                self.check_no_trace_of_the_save_dialog(X11Desk(s), away, finish)


class Sway(Bodies, unittest.TestCase):

    def setUp(self):
        require(self, NEEDED)

    def test_a_click_on_the_canvas_after_the_palette_freezes_the_palette(self):
        for scale in (1, 2):
            with self.subTest(scale=scale), \
                    WaylandSession(WIDTH * scale, HEIGHT * scale, scale) as s:
                self.check_palette_frozen_by_a_click_on_the_canvas(SwayDesk(s))

    def test_no_trace_of_the_save_dialog_in_the_canvas(self):
        for name, away, finish in ROUTES:
            with self.subTest(name), WaylandSession(WIDTH, HEIGHT, 1) as s:
                self.check_no_trace_of_the_save_dialog(SwayDesk(s), away, finish)


class KWin(Bodies, unittest.TestCase):
    # KWin's session has a pointer but no keyboard here.

    def setUp(self):
        require(self, KWIN_NEEDED)

    def test_a_click_on_the_canvas_after_the_palette_freezes_the_palette(self):
        with KWinSession(WIDTH, HEIGHT, 1, installed=True) as s:
            self.check_palette_frozen_by_a_click_on_the_canvas(KWinDesk(s))


class Gnome(Bodies, unittest.TestCase):

    def setUp(self):
        require(self, GNOME_NEEDED)

    def test_a_click_on_the_canvas_after_the_palette_freezes_the_palette(self):
        with GnomeSession(WIDTH, HEIGHT) as s:
            s.set_permission("yes")
            self.check_palette_frozen_by_a_click_on_the_canvas(GnomeDesk(s))

    def test_no_trace_of_the_save_dialog_in_the_canvas(self):
        # GNOME has no list of windows to find the chooser's Cancel by.
        for name, away, finish in ROUTES[:2]:
            with self.subTest(name), GnomeSession(WIDTH, HEIGHT) as s:
                s.set_permission("yes")
                self.check_no_trace_of_the_save_dialog(GnomeDesk(s), away, finish)


if __name__ == "__main__":
    main()
