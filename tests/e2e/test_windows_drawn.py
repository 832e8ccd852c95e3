# SPDX-License-Identifier: GPL-3.0-or-later
"""Every window of the program drawn as on X11: one test body runs on
Xvfb with openbox and on headless sway, on screens of the same size at
scale 1, and the pictures of each window's client area on sway must be
those that X11 showed, pixel for pixel.

The windows, in turn: the save dialog, the file chooser (参照) with a name
typed and confirmed, the save dialog holding it, the preview, the colour
chooser (色設定), the text stamped on the canvas (文字) and the font chooser
(&Font). While a chooser is open the rest of the program waits for it, as
the choosers are modal: 終了 on the palette then does nothing.
"""

import os
import re
import tempfile
import time
import unittest

from harness import Failure, Session, differences, main, wait_until
from pictures import share_alike
from wayland import NEEDED, WaylandSession, require

TWIPS = 15  # per pixel at 96 dpi
# The screens, at scale 1 on both servers.
SCREENS = [(1920, 1080), (3840, 2160)]


def centre(left, top, width, height):
    """The centre of a control placed in twips, in client pixels."""
    return round((left + width / 2) / TWIPS), round((top + height / 2) / TWIPS)


PALETTE = (356, 22)                       # the palette's client area
QUIT = centre(195, 300, 600, 240)         # 終了
COLOURS = centre(1260, 300, 660, 240)     # 色設定
OPTION13 = centre(5745, 300, 465, 255)    # 保存
TEXT_TOOL = centre(5805, 15, 465, 255)    # 文字
FONT = centre(3225, 690, 900, 270)        # &Font in the text dialog
TEXT_OK = centre(4290, 675, 900, 270)     # &OK in the text dialog
DIALOG = (228, 254, 341, 63)              # the save dialog's client area
BROWSE = centre(4200, 210, 885, 315)      # 参照
PREVIEW_BUTTON = centre(2010, 600, 1020, 285)  # プレビュー
CANCEL = centre(3105, 600, 1020, 285)     # キャンセル
PREVIEW = (4, 4)                          # the preview's client area
WM_BORDER = 1                             # openbox's border round the preview
LABEL = (900, 700)                        # where a click with 文字 takes the canvas label
# The keys come from another client than the pointer on Wayland: they
# are let arrive before the next click.
KEYS_ARRIVE_S = 0.5
# Around the label: its text, typed below, is well inside.
LABEL_AREA = (LABEL[0] - 8, LABEL[1] - 6, LABEL[0] + 120, LABEL[1] + 30)
TYPED = "Hi there"
# The share of the label's surroundings that shows the frozen desktop at
# least: all but the glyphs.
DESKTOP_AROUND_TEXT = 0.5
CHOSEN = "/tmp/torvelin-chosen.bmp"       # typed into the file chooser, never written
PERSISTENT_OFF = (1500, 900)              # a click on the canvas there
CUT = (640, 380, 990, 580)                # the rectangle cut out for the preview
# A spot on a chooser's own background (inside its margins): a click
# there gives it the keyboard and changes nothing else.
BARE_SPOT = (3, 3)
MODAL_WAIT_S = 1.0
# How long the second display server is given to show what the first one
# showed (a caret blinks once a second).
SAME_AS_FIRST_S = 5
# The file chooser's controls below its list of files (name, type and
# the buttons): the list shows folders that differ between users.
FILE_CHOOSER_LOWER = 70
# Where a chooser and the text dialog are moved to where a window manager
# placed them (clear of each other, of the palette and of the text on the
# canvas), and how near they must come.
CHOOSER_PLACE = (600, 300)
TEXT_DIALOG_PLACE = (1300, 540)
PLACED_WITHIN = 40
CHOOSER_TITLES = {"colour": "Select Color", "font": "Select Font", "file": "Save As"}


def titled(title):
    """A window's name, which the toolkit may follow with the program's."""
    return "^%s( — TORVELIN)?$" % re.escape(title)


class OnX11:
    """Xvfb with openbox."""

    name = "X11"

    def __init__(self, s):
        self.s = s

    def window(self, title):
        """The client area (x, y, w, h) of the program's window named
        `title` once it is up; None while there is none."""
        ids = self.s.find_windows(titled(title))
        if not ids or not self.s.is_viewable(ids[0]):
            return None
        g = self.s.geometry(ids[0])
        return (g.x, g.y, g.width, g.height)

    def keep_clear(self, title, place):
        """Moves a window the window manager placed to `place`, clear of
        the palette above it all and of the text on the canvas."""
        window = self.s.wait_window(titled(title))
        self.s.move_window(window, *place)

        def moved():
            rect = self.window(title)
            near = rect and all(abs(a - b) < PLACED_WITHIN for a, b in zip(rect, place))
            return rect if near else None
        return wait_until(moved, 10, "the window %r moved" % title)


class OnSway:
    """Headless sway: the choosers and the text dialog are its windows."""

    name = "sway"

    def __init__(self, s):
        self.s = s

    def window(self, title):
        found = [w[1] for w in self.s.windows() if re.match(titled(title), w[0])]
        return found[0] if found else None

    def keep_clear(self, title, place):
        # sway puts a dialog in the middle of the screen, clear of the
        # label and the palette.
        return wait_until(lambda: self.window(title), 10, "the window %r" % title)


# Parts of a window's picture that differ between the display servers by
# the toolkit's design, blanked in both: the colour chooser's "Pick Screen
# Color" button shows only where the toolkit can read the screen (X11).
MASKS = {"colour chooser": [(0, 170, 240, 210)]}


def masked(picture, rects):
    out = picture.copy()
    for r in rects:
        out.paste((255, 0, 255), r)
    return out


def box(rect):
    """(left, top, right, bottom) of an (x, y, width, height)."""
    x, y, w, h = rect
    return (x, y, x + w, y + h)


class WindowsDrawn(unittest.TestCase):

    def setUp(self):
        require(self, NEEDED + ["openbox"])

    def test_every_window_shows_the_pixels_it_shows_on_x11(self):
        for width, height in SCREENS:
            with self.subTest("%dx%d" % (width, height)):
                self.compare_on(width, height)

    def compare_on(self, width, height):
        with Session(width, height, wm=True, timeout=240) as s:
            x11 = self.run_windows(s, OnX11(s))
        with WaylandSession(width, height, 1, timeout=240) as s:
            wayland = self.run_windows(s, OnSway(s), x11)
        kept = tempfile.mkdtemp(prefix="torvelin-drawn-")
        for what, picture in x11.items():
            with self.subTest("%s at %dx%d" % (what, width, height)):
                name = what.replace(" ", "-").replace(",", "")
                picture.save(os.path.join(kept, name + "-x11.png"))
                wayland[what].save(os.path.join(kept, name + "-sway.png"))
                self.assertEqual(wayland[what].size, picture.size)
                self.assertIsNone(differences(wayland[what], picture),
                                  "%s on sway differs from X11 (both kept in %s)" % (what, kept))

    def run_windows(self, s, on, reference=None):
        """The body both display servers run: every window opened in turn,
        each one's client area pictured once it has settled (on the second
        server, once it shows what the first one did: `reference`)."""
        self.s, self.on, self.reference = s, on, reference
        desktop = s.pattern()
        if on.name == "X11":
            s.set_background(desktop)
        else:
            s.show_picture(desktop)
        # The file chooser opens in the program's working folder: one of the
        # session's own, empty and readable by the program's user on both
        # desktops, so that what the chooser shows (its Save button is
        # enabled over an empty name where it cannot read the folder)
        # depends on nothing outside the test.
        folder = s.path("working-folder")
        os.makedirs(folder, exist_ok=True)
        os.chmod(folder, 0o755)
        program = s.start(cwd=folder)
        wait_until(lambda: self.palette_up(desktop), 20, "the palette at its place")
        # A click on the canvas ends its persistent mode and draws nothing:
        # the canvas then never takes a copy of the screen when it is
        # activated again, whatever lay above it.
        s.click(*PERSISTENT_OFF)
        pictures = {}

        # 保存, a rectangle dragged out: the save dialog, its body painted.
        # (First: the capture it takes is then of the canvas alone.)
        self.click_palette(OPTION13)
        time.sleep(1.0)  # the fresh capture
        left, top, right, bottom = CUT
        s.press(left, top)
        for i in range(1, 6):
            s.move(left + (right - left) * i // 5, top + (bottom - top) * i // 5)
            time.sleep(0.02)
        s.release(right, bottom)
        wait_until(lambda: self.shows_window(DIALOG, desktop), 10, "the save dialog")
        pictures["save dialog"] = self.settled(box(DIALOG), "save dialog")

        # 参照: the file chooser, drawn and keyed; the name typed into it
        # and confirmed fills the path box.
        s.click(DIALOG[0] + BROWSE[0], DIALOG[1] + BROWSE[1])
        lower = box(self.chooser("file", desktop, None))
        pictures["file chooser, its lower controls"] = self.settled(
            (lower[0], lower[3] - FILE_CHOOSER_LOWER, lower[2], lower[3]),
            "file chooser, its lower controls")
        s.type_text(CHOSEN)
        s.key("Return")
        wait_until(lambda: on.window(CHOOSER_TITLES["file"]) is None, 10,
                   "the file chooser to close")
        pictures["save dialog, the file chosen"] = self.settled(
            box(DIALOG), "save dialog, the file chosen")

        # プレビュー: the picture cut out, on the preview's own background.
        s.click(DIALOG[0] + PREVIEW_BUTTON[0], DIALOG[1] + PREVIEW_BUTTON[1])
        # Its client area as X11 gives it: the window, border and all, is
        # as large as the picture box, border and all.
        preview = (PREVIEW[0], PREVIEW[1], PREVIEW[0] + right - left - 2 * WM_BORDER,
                   PREVIEW[1] + bottom - top - 2 * WM_BORDER)
        wait_until(lambda: differences(s.screenshot(), desktop, preview), 10, "the preview")
        pictures["preview"] = self.settled(preview, "preview")
        # キャンセル: the save dialog and the selection window go, the
        # preview stays. (What the canvas then shows where they were is
        # another test's business.)
        s.click(DIALOG[0] + CANCEL[0], DIALOG[1] + CANCEL[1])

        # 色設定: the colour chooser, drawn whole; the palette waits for it.
        self.click_palette(COLOURS)
        pictures["colour chooser"] = self.chooser("colour", desktop, "colour chooser")
        self.click_palette(QUIT)
        time.sleep(MODAL_WAIT_S)
        self.assertTrue(program.running(), "終了 ended the program past the open chooser")
        self.close_chooser("colour")

        # 文字: the text, typed into the dialog, shows on the canvas with
        # the frozen desktop between its glyphs.
        self.click_palette(TEXT_TOOL)
        on.keep_clear("文字列の挿入", TEXT_DIALOG_PLACE)
        text_dialog = on.window("文字列の挿入")
        # Typed, then taken by a click on the canvas to a place clear of
        # the preview (which stays) and of every dialog.
        s.type_text(TYPED)
        time.sleep(KEYS_ARRIVE_S)
        s.click(*LABEL)
        wait_until(lambda: differences(s.screenshot(), desktop, LABEL_AREA), 10,
                   "the typed text on the canvas")
        text = pictures["text on the canvas"] = self.settled(LABEL_AREA, "text on the canvas")
        self.assertGreater(share_alike(text, desktop.crop(LABEL_AREA), (0, 0) + text.size),
                           DESKTOP_AROUND_TEXT, "the text sits on a box of its own")

        # &Font: the font chooser (its colour chooser never comes: the
        # font's cancel cancels the whole choice).
        s.click(text_dialog[0] + FONT[0], text_dialog[1] + FONT[1])
        pictures["font chooser"] = self.chooser("font", desktop, "font chooser")
        self.close_chooser("font")
        s.click(text_dialog[0] + TEXT_OK[0], text_dialog[1] + TEXT_OK[1])
        wait_until(lambda: on.window("文字列の挿入") is None, 10, "the text dialog to close")

        self.assertTrue(program.running())
        return pictures

    # -- helpers --

    def palette_up(self, desktop):
        shot = self.s.screenshot()
        return differences(shot, desktop, (PALETTE[0], PALETTE[1], PALETTE[0] + 400,
                                           PALETTE[1] + 38)) is not None

    def click_palette(self, control):
        self.s.click(PALETTE[0] + control[0], PALETTE[1] + control[1])

    def settled(self, area, name):
        """The screen's `area` once two pictures in a row agree; on the
        second display server, once it shows what the first one showed
        (a caret blinks in one of them, maybe not in the other), or as it
        is when it never does."""
        def crop(shot):
            return masked(shot.crop(area), MASKS.get(name, []))

        if self.reference is not None:
            def as_first():
                got = crop(self.s.screenshot())
                return got if differences(got, self.reference[name]) is None else None
            try:
                return wait_until(as_first, SAME_AS_FIRST_S, "%s as on X11" % name)
            except Failure:
                return crop(self.s.screenshot())  # the comparison tells how it differs

        def same_twice():
            first = crop(self.s.screenshot())
            time.sleep(0.2)
            again = crop(self.s.screenshot())
            return again if differences(first, again) is None else None
        return wait_until(same_twice, 10, "the pictures of %s to settle" % name)

    def shows_window(self, rect, desktop):
        """Whether a window covers `rect` whole: none of the frozen desktop
        shows through its client area."""
        return share_alike(self.s.screenshot(), desktop, box(rect)) < 0.01

    def chooser(self, kind, desktop, name):
        """A chooser opened just now: up, given the keyboard by a click on
        its own background, drawn whole; the picture of its client area
        (named `name`), or without a name its place. (sway gives no window
        opened over the full-screen host the keyboard by itself.)"""
        title = CHOOSER_TITLES[kind]
        rect = self.on.keep_clear(title, CHOOSER_PLACE)
        self.s.click(rect[0] + BARE_SPOT[0], rect[1] + BARE_SPOT[1])
        wait_until(lambda: self.shows_window(rect, desktop), 10,
                   "the %s chooser drawn over the desktop" % kind)
        return self.settled(box(rect), name) if name else rect

    def close_chooser(self, kind):
        # A click on a window the chooser blocks may have taken the
        # keyboard from it: it is given back as a user would.
        rect = self.on.window(CHOOSER_TITLES[kind])
        self.s.click(rect[0] + BARE_SPOT[0], rect[1] + BARE_SPOT[1])
        self.s.key("Escape")
        wait_until(lambda: self.on.window(CHOOSER_TITLES[kind]) is None, 10,
                   "the %s chooser to close" % kind)


if __name__ == "__main__":
    main()
