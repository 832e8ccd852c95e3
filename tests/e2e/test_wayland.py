# SPDX-License-Identifier: GPL-3.0-or-later
"""The program in a Wayland session, on a real headless compositor (sway).

A picture of the test's own fills the screen before the program starts; the
program freezes it through the compositor's screen copies, hosts the
palette (and the selection window, the save dialog) in its one full-screen
window, and is driven by a real pointer device and keyboard. Screenshots
come from grim, in device pixels.
"""

import io
import os
import re
import shutil
import subprocess
import time
import unittest

from PIL import Image

from harness import differences, same_outside, stroke_end
from wayland import (KWIN_NEEDED, NEEDED, PORTAL_NEEDED, KWinSession, WaylandSession, commits,
                     main, require, wait_until)

TWIPS = 15  # per logical pixel at 96 dpi
STRIP = 20  # the title strip of a window inside the host, logical pixels


def centre(left, top, width, height):
    """The centre of a control placed in twips, in client pixels."""
    return (left + width / 2) / TWIPS, (top + height / 2) / TWIPS


# The palette's client area: (5340, 330) twips, 6435 x 600.
PALETTE = (356, 22, 429, 40)
PALETTE_BACK = (255, 224, 192)          # 0x00C0E0FF where no control is
PALETTE_BARE_SPOTS = [(1, 38), (427, 38), (200, 38)]
QUIT = centre(195, 300, 600, 240)       # 終了
OPTION1 = centre(2265, 15, 465, 255)    # 普通
OPTION13 = centre(5745, 300, 465, 255)  # 保存
# The save dialog's client area lies at (3420, 3810) twips.
DIALOG = (3420 / TWIPS, 3810 / TWIPS)
TEXT1 = centre(45, 210, 4125, 300)      # the path box
COMMAND2 = centre(4215, 600, 870, 285)  # 保存 in the dialog
COMMAND4 = centre(2010, 600, 1020, 285)  # プレビュー in the dialog
DIALOG_SIZE = (5115 / TWIPS, 945 / TWIPS)
PREVIEW = (4, 4)                        # the preview's client area, at (60, 60) twips
TEXT_TOOL = centre(5805, 15, 465, 255)  # 文字
ERASER = centre(3615, 15, 750, 255)     # 消しゴム
ERASER_BOX = (19, 27)                   # its picture's box on the canvas, logical pixels
CURSOR = 13                             # the pointer's picture reaches this far from its spot
TEXT_OK = centre(4290, 675, 900, 270)   # &OK in the text dialog
TEXT1_BOX = centre(30, 75, 5205, 450)   # its text box
LABEL = (1530 / TWIPS, 1410 / TWIPS)    # the canvas label's design place
MOVED_LABEL = (900, 700)                # a click with 文字 takes it here

SCREENS = [
    # device width, height, output scale
    (1920, 1080, 1),
    (3840, 2160, 1),
    (3840, 2160, 2),
]

TURNED_SCREENS = [
    # sway's transform, the screen's device width and height as it shows
    # them, output scale, whether a cut is saved too
    ("90", 1080, 1920, 1, True),
    ("270", 1080, 1920, 1, True),
    ("flipped-90", 1080, 1920, 1, False),
    ("180", 1920, 1080, 1, False),
    ("270", 2160, 3840, 2, False),
]


def device_box(box, scale):
    return tuple(v * scale for v in box)


def eraser_picture(scale):
    """The eraser as the canvas shows it: a black outline and band (row 9),
    white above the band, blue below, the picture's last row cut off by
    its box; each logical pixel `scale` device pixels square."""
    w, h = ERASER_BOX
    img = Image.new("RGB", (w, h))
    for y in range(h):
        for x in range(w):
            if x in (0, w - 1) or y in (0, 9):
                img.putpixel((x, y), (0, 0, 0))
            else:
                img.putpixel((x, y), (255, 255, 255) if y < 9 else (0, 0, 255))
    return img.resize((w * scale, h * scale), Image.NEAREST)


def palette_frame(scale):
    """The palette with its title strip above it, in device pixels."""
    x, y, w, h = PALETTE
    return device_box((x, y - STRIP, x + w, y + h), scale)


def dialog_box(window):
    """A window's (left, top, right, bottom) from its (title, rect, ...)."""
    x, y, w, h = window[1]
    return (x, y, x + w, y + h)


def palette_shown(s):
    """Whether the palette's bare back colour shows at its client area."""
    shot = s.screenshot()
    x, y = PALETTE[:2]
    return all(shot.getpixel((round((x + px) * s.scale), round((y + py) * s.scale)))
               == PALETTE_BACK for px, py in PALETTE_BARE_SPOTS)


def pasted(s):
    """The clipboard's picture as PNG bytes, as another client gets it; None
    while it holds none."""
    r = subprocess.run(s.as_user(["wl-paste", "--no-newline", "--type", "image/png"]),
                       env=s.env, capture_output=True, timeout=30, stdin=subprocess.DEVNULL)
    return r.stdout if r.returncode == 0 and r.stdout else None


def open_save_dialog(s, program=None, env=None):
    """Starts the program (or `program`, with `env` added to its
    environment) on the session's pattern, drags a rectangle out of the save
    tool's capture and waits for the save dialog; the path box takes the
    focus. Returns the running program."""
    s.show_picture(s.pattern())
    program = s.start(program=program, env=env)
    wait_until(lambda: palette_shown(s), 20, "the palette at its place")
    s.click(PALETTE[0] + OPTION13[0], PALETTE[1] + OPTION13[1])
    time.sleep(1.0)  # the fresh capture, with nothing of it to ask the compositor about
    s.press(640, 380)
    for i in range(1, 6):
        s.move(640 + 70 * i, 380 + 40 * i)
        time.sleep(0.02)
    s.release(990, 580)
    dx, dy = DIALOG
    wait_until(lambda: s.screenshot().getpixel(
        (round((dx + 3) * s.scale), round((dy - STRIP / 2) * s.scale))) == (0x2f, 0x4f, 0x7f),
        10, "the save dialog's strip")
    s.click(dx + TEXT1[0], dy + TEXT1[1])
    time.sleep(0.5)
    return program


def sleeps(pid):
    """How often the process's threads have gone to sleep so far, all told
    (a thread the machine took the processor from is not counted)."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
            total += int(fields["voluntary_ctxt_switches"])
        except FileNotFoundError:
            pass  # the thread just ended
    return total


def run_save(test, s, path, cut=(640, 380, 1013, 597)):
    """A stroke, the save tool's fresh capture, a rectangle `cut` (layout
    pixels at scale 1) dragged out of it and saved: the capture equals the
    screen everywhere, and the file equals the screen there."""
    picture = s.pattern()
    s.show_picture(picture)
    program = s.start()
    wait_until(lambda: palette_shown(s), 20, "the palette at its place")
    s.click(PALETTE[0] + OPTION1[0], PALETTE[1] + OPTION1[1])
    # Across the cut, so that the file holds more than the picture shown
    # before the program started.
    left, top, right, bottom = cut
    stroke = [(left + 20 + (right - left - 40) * i // 4,
               top + (bottom - top) // 4 + (bottom - top) // 2 * i // 4) for i in range(5)]
    s.drag(stroke)
    # The whole stroke, up to its end: what the capture must show.
    wait_until(lambda: differences(s.screenshot(), picture, stroke_end(stroke)), 10,
               "the end of the stroke")
    on_screen = s.screenshot()

    # 保存: the fresh capture fills the screen, the palette above it (its
    # option buttons change), and shows what the screen showed, to the
    # last row and column; but for the pointer at 保存, which a compositor
    # that draws it into the screen's pixels (sway's headless output) has
    # in the picture.
    x, y = PALETTE[0] + OPTION13[0], PALETTE[1] + OPTION13[1]
    s.click(x, y)
    time.sleep(0.5)
    wait_until(lambda: differences(s.screenshot(), on_screen, cut) is None, 10,
               "the capture in the selection window")
    # (The arrow hangs down and to the right from its spot.)
    pointer = tuple(round(v) for v in device_box(
        (x - CURSOR, y - CURSOR, x + 2 * CURSOR, y + 2 * CURSOR), s.scale))
    test.assertIsNone(same_outside(s.screenshot(), on_screen, [palette_frame(s.scale), pointer]),
                      "the selection window's picture is not the screen")
    expected = on_screen.crop(cut)
    s.press(left, top)
    for i in range(1, 6):
        s.move(left + (right - left) * i // 5, top + (bottom - top) * i // 5)
        time.sleep(0.02)
    test.assertIsNotNone(differences(s.screenshot(), on_screen, cut), "no rubber band")
    s.release(right, bottom)

    # The save dialog inside the host, at its place under its strip.
    dx, dy = DIALOG
    wait_until(lambda: s.screenshot().getpixel((round(dx + 3), round(dy - STRIP / 2)))
               == (0x2f, 0x4f, 0x7f), 10, "the save dialog's strip")
    s.click(dx + TEXT1[0], dy + TEXT1[1])
    s.type_text(path)
    # The keys come from another client than the pointer: let them
    # arrive before the click.
    time.sleep(0.5)
    s.click(dx + COMMAND2[0], dy + COMMAND2[1])
    # "保存完了" is an ordinary dialog over the full-screen host; Return
    # dismisses it.
    wait_until(lambda: os.path.exists(path), 10, "the saved file")
    s.wait_message_box()
    s.key("Return")
    test.assertTrue(program.running())
    wait_until(lambda: not any(w[0] != "Torvelin" and w[0].strip() in ("", "TORVELIN", "— TORVELIN")
                               for w in s.windows()), 10, "the message box to go with Return")
    # The selection window gone, the canvas below it is back as it was and
    # takes a second stroke (only the palette may look otherwise).
    time.sleep(0.5)
    # (Left of the middle: a screen turned upright is 1080 wide.)
    second = (190, 790, 410, 860)
    s.drag([(200, 800), (300, 820), (400, 850)])

    def canvas_back():
        shot = s.screenshot()
        return (same_outside(shot, on_screen, [palette_frame(s.scale), second]) is None
                and differences(shot, on_screen, second) is not None)
    wait_until(canvas_back, 10, "the canvas again after the selection window")
    with Image.open(path) as saved:
        test.assertEqual(saved.format, "BMP")
        test.assertEqual(saved.size, expected.size)
        test.assertIsNone(differences(saved.convert("RGB"), expected),
                          "the file differs from the screen")
    test.assertIsNotNone(differences(expected, picture.crop(cut)))


class WaylandStartupRequests(unittest.TestCase):
    """What the program asks of sway while it comes up, from its protocol
    log: nothing that makes sway wait, and no screen-sized picture drawn
    for a window that is not shown."""

    # The host's surface and its xdg_surface.
    HOST_ROLE = re.compile(r"get_xdg_surface\(new id (xdg_surface[@#]\d+), (wl_surface[@#]\d+)\)")
    # A configure with states (sway giving the host the full screen).
    STATES = re.compile(r"^\[[^]]*\] (xdg_toplevel[@#]\d+)\.configure\(\d+, \d+, array\[[1-9]")
    ATTACH = re.compile(r"-> (wl_surface[@#]\d+)\.attach\((wl_buffer[@#]\d+)")
    BUFFER = re.compile(
        r"create_buffer\(new id (wl_buffer[@#]\d+), \d+, (\d+), (\d+), \d+, (\d+)\)")
    XRGB = "1"  # wl_shm's format of an opaque buffer

    def setUp(self):
        require(self, NEEDED)

    def test_full_screen_answered_and_one_layer_drawn(self):
        with WaylandSession(1920, 1080, 1) as s:
            s.show_picture(s.pattern())
            program = s.start(env={"WAYLAND_DEBUG": "client"})
            wait_until(lambda: palette_shown(s), 20, "the palette at its place")
            lines = program.stderr().splitlines()
        host = next((m.groups() for m in map(self.HOST_ROLE.search, lines) if m), None)
        self.assertIsNotNone(host, "the host never became a window")
        xdg, surface = (name.replace("#", "@") for name in host)
        log = [line.replace("#", "@") for line in lines]
        # sway shows a change of state once the window commits after
        # acknowledging it; the toolkit does not repaint for it.
        states = [i for i, line in enumerate(log) if self.STATES.search(line)]
        self.assertTrue(states, "sway never gave the host the full screen")
        ack = next(i for i in range(states[0], len(log))
                   if "-> %s.ack_configure(" % xdg in log[i])
        self.assertTrue(any("-> %s.commit()" % surface in line for line in log[ack:]),
                        "the host did not commit after acknowledging the full screen")
        # Screen-sized opaque pictures go to the canvas's layer only. (A
        # buffer's number is used again once it is gone: each attach is of
        # the buffer last made under its number.)
        made, drawn = {}, set()
        for line in log:
            if m := self.BUFFER.search(line):
                made[m.group(1)] = m.group(2, 3, 4)
            elif (m := self.ATTACH.search(line)) and made.get(m.group(2)) == (
                    "1920", "1080", self.XRGB):
                drawn.add(m.group(1))
        self.assertEqual(len(drawn), 1, "screen-sized pictures went to %s" % sorted(drawn))


class Wayland(unittest.TestCase):

    def setUp(self):
        require(self, NEEDED)

    def on_screens(self, screens, run):
        """Runs `run(session)` once on each (width, height, scale)."""
        for width, height, scale in screens:
            with self.subTest("%dx%d at scale %d" % (width, height, scale)):
                with WaylandSession(width, height, scale) as s:
                    run(s)

    def test_freeze_palette_stroke_and_quit(self):
        self.on_screens(SCREENS, self.run_startup)

    def run_startup(self, s):
        picture = s.pattern()
        s.show_picture(picture)
        program = s.start()
        frame = palette_frame(s.scale)
        # The canvas shows the picture that was on the screen, exactly,
        # everywhere but under the palette.
        wait_until(lambda: palette_shown(s), 20, "the palette at its place")
        shot = s.screenshot()
        self.assertIsNone(same_outside(shot, picture, [frame]), "the canvas is not the picture")
        # One window of ours, full-screen, above the picture's.
        ours = [w for w in s.windows() if w[0] == "Torvelin"]
        self.assertEqual(len(ours), 1, s.windows())
        self.assertTrue(ours[0][2], "the host is not full-screen")

        # A stroke, away from the palette.
        line = [(300 + 20 * i, 500 + 2 * i) for i in range(21)]
        s.drag(line)
        wait_until(lambda: same_outside(s.screenshot(), picture, [frame]), 10,
                   "the stroke on the canvas")
        shot = s.screenshot()
        changed = same_outside(shot, picture, [frame])
        l, t, r, b = (v / s.scale for v in changed)
        self.assertTrue(l >= 295 and r <= 710 and t >= 495 and b <= 545, changed)
        self.assertEqual(shot.getpixel((int(400 * s.scale), int(510 * s.scale))), (0, 0, 0))

        # 終了 ends the program at once, with success.
        time.sleep(0.3)
        s.click(PALETTE[0] + QUIT[0], PALETTE[1] + QUIT[1])
        self.assertEqual(program.wait(10), 0)

    def test_text_dialog(self):
        with WaylandSession(1920, 1080, 1) as s:
            picture = s.pattern()
            s.show_picture(picture)
            program = s.start()
            wait_until(lambda: palette_shown(s), 20, "the palette at its place")
            frame = palette_frame(1)
            s.click(640, 600)  # ends persistent mode, draws nothing
            # 文字: the text dialog is an ordinary window of ours, and what
            # is typed reaches it and shows at the canvas label.
            s.click(PALETTE[0] + TEXT_TOOL[0], PALETTE[1] + TEXT_TOOL[1])
            dialog = wait_until(lambda: self.window(s, "文字列の挿入"), 10, "the text dialog")
            box = dialog_box(dialog)
            # Typed at once, without a click: sway leaves the keyboard with
            # the full-screen host, and the keys must still reach the box.
            s.type_text("Hi")
            ink = wait_until(lambda: same_outside(s.screenshot(), picture, [frame, box]), 10,
                             "the text typed at once on the canvas")
            self.assertLess(abs(ink[0] - LABEL[0]), 6, ink)
            self.assertLess(abs(ink[1] - LABEL[1]), 12, ink)
            first = ink[2] - ink[0]
            self.assertGreater(first, 8, ink)
            # After a click into the box (the dialog then has the keyboard
            # itself), more text follows it.
            s.click(box[0] + TEXT1_BOX[0], box[1] + TEXT1_BOX[1])
            s.type_text(" Hello")

            def longer():
                i = same_outside(s.screenshot(), picture, [frame, box])
                return i if i and i[2] - i[0] > first + 30 else None

            ink = wait_until(longer, 10, "the text typed after a click on the canvas")
            self.assertLess(abs(ink[0] - LABEL[0]), 6, ink)
            # A click on the canvas takes the text there; where it was, the
            # frozen desktop shows again.
            width = ink[2] - ink[0]
            s.click(*MOVED_LABEL)

            def moved():
                i = same_outside(s.screenshot(), picture, [frame, box])
                return i if i and abs(i[0] - MOVED_LABEL[0]) < 6 else None

            ink = wait_until(moved, 10, "the text at the click")
            self.assertLess(abs(ink[1] - MOVED_LABEL[1]), 12, ink)
            self.assertLess(abs(ink[2] - ink[0] - width), 3, ink)
            s.click(box[0] + TEXT_OK[0], box[1] + TEXT_OK[1])
            wait_until(lambda: not self.window(s, "文字列の挿入"), 10, "the dialog to close")

            self.assertTrue(program.running())

    def test_park_and_recall_the_palette(self):
        with WaylandSession(1920, 1080, 1) as s:
            picture = s.pattern()
            s.show_picture(picture)
            program = s.start()
            wait_until(lambda: palette_shown(s), 20, "the palette at its place")
            # A double-click on the palette's own background parks it: only
            # its title strip stays, and the canvas shows where the palette
            # was.
            bare = PALETTE_BARE_SPOTS[2]
            s.double_click(PALETTE[0] + bare[0], PALETTE[1] + bare[1])
            spot = (PALETTE[0] + 1, PALETTE[1] + 38)
            wait_until(lambda: s.screenshot().getpixel(spot) == picture.getpixel(spot), 10,
                       "the palette parked")
            # A double-click on the canvas recalls it; one on its strip too,
            # as from a task bar.
            s.double_click(1000, 800)
            wait_until(lambda: palette_shown(s), 10, "the palette recalled")
            time.sleep(1)  # past the double-click time of the recall
            s.double_click(PALETTE[0] + bare[0], PALETTE[1] + bare[1])
            wait_until(lambda: s.screenshot().getpixel(spot) == picture.getpixel(spot), 10,
                       "the palette parked again")
            s.double_click(PALETTE[0] + 100, PALETTE[1] - STRIP / 2)
            wait_until(lambda: palette_shown(s), 10, "the palette recalled from its strip")
            self.assertTrue(program.running())

    def test_clipboard_holds_the_frozen_screen(self):
        # Another client reads the clipboard: the compositor hands it the
        # picture that start-up put there before the program had a window,
        # once the program can name an input event of its own (here, the
        # pointer entering it).
        require(self, ["wl-paste"])
        with WaylandSession(1920, 1080, 1) as s:
            picture = s.pattern(seed=2)
            s.show_picture(picture)
            s.start()
            wait_until(lambda: palette_shown(s), 20, "the palette at its place")
            s.move(960, 700)
            data = wait_until(lambda: pasted(s), 10, "the picture on the clipboard")
            with Image.open(io.BytesIO(data)) as got:
                self.assertIsNone(differences(got.convert("RGB"), picture))

    def test_eraser_picture_follows_the_pointer(self):
        self.on_screens((SCREENS[0], SCREENS[2]), self.run_eraser)

    def run_eraser(self, s):
        picture = s.pattern(seed=3)
        s.show_picture(picture)
        s.start()
        wait_until(lambda: palette_shown(s), 20, "the palette at its place")
        frame = palette_frame(s.scale)
        k = s.scale
        s.drag([(300 + 50 * i, 500) for i in range(13)])
        wait_until(lambda: same_outside(s.screenshot(), picture, [frame]), 10, "the stroke")
        s.click(PALETTE[0] + ERASER[0], PALETTE[1] + ERASER[1])
        time.sleep(0.3)
        stroked = s.screenshot()
        # The eraser's top-left follows the pointer along the stroke, just
        # above it; held there, its picture shows at the pointer and every
        # place it left shows the frozen desktop again. (It first moves to
        # the pointer with the first move after the press.)
        start, end, y = 400, 600, 490
        s.press(start, y)
        for x in range(start + 4, end + 1, 4):
            s.move(x, y)
            time.sleep(0.005)
        w, h = ERASER_BOX
        expected = stroked.copy()
        expected.paste(picture.crop(device_box((start + 4, y, end, y + h), k)),
                       device_box((start + 4, y), k))
        expected.paste(eraser_picture(k), device_box((end, y), k))
        # The compositor shows the pointer while a button is held.
        pointer = device_box((end - CURSOR, y - CURSOR, end + CURSOR, y + CURSOR), k)
        wait_until(lambda: same_outside(s.screenshot(), expected, [frame, pointer]) is None, 10,
                   "the eraser at the pointer, the desktop where it was")
        # Let go, it leaves the desktop under its last place too.
        s.release(end, y)
        expected.paste(picture.crop(device_box((end, y, end + w, y + h), k)),
                       device_box((end, y), k))
        wait_until(lambda: same_outside(s.screenshot(), expected, [frame]) is None, 10,
                   "the desktop where the eraser was let go")
        # The stroke off its path is still there.
        self.assertEqual(s.screenshot().getpixel((int(350 * k), int(500 * k))), (0, 0, 0))

    def window(self, s, title):
        return next((w for w in s.windows() if w[0] == title), None)

    def test_preview_goes_away(self):
        self.on_screens((SCREENS[0], SCREENS[2]), self.run_preview)

    def run_preview(self, s):
        # The preview opens over the selection window, the rubber band's
        # rectangle in it; a double-click on it closes it, and the selection
        # window shows again where it was, exactly as before.
        program = open_save_dialog(s)
        before = s.screenshot()
        dx, dy = DIALOG
        w, h = DIALOG_SIZE
        dialog = tuple(round(v) for v in device_box(
            (dx - 2, dy - STRIP - 2, dx + w + 2, dy + h + 2), s.scale))
        x, y = PREVIEW
        inside = device_box((x + 20, y + 20, x + 300, y + 180), s.scale)
        s.click(dx + COMMAND4[0], dy + COMMAND4[1])
        wait_until(lambda: differences(s.screenshot(), before, inside), 10, "the preview")
        s.double_click(x + 150, y + 100)
        wait_until(lambda: same_outside(s.screenshot(), before, [palette_frame(s.scale), dialog])
                   is None, 10, "the selection window where the preview was")
        self.assertTrue(program.running())

    def test_save_a_dragged_rectangle(self):
        with WaylandSession(1920, 1080, 1) as s:
            run_save(self, s, s.path("cut"))

    def test_turned_output(self):
        # An output turned or mirrored: the compositor's screen copies come
        # as its buffer lies, and the program turns them back. The canvas,
        # the save tool's capture and the saved file are the screen as it
        # shows, and so is the picture the program's source gives.
        for transform, width, height, scale, save in TURNED_SCREENS:
            with self.subTest("transform %s, %dx%d at scale %d" % (transform, width, height,
                                                                   scale)):
                with WaylandSession(width, height, scale, transform=transform) as s:
                    s.show_picture(s.pattern())
                    got, _ = s.grab("screencopy")
                    self.assertEqual(got.size, (width, height))
                    self.assertIsNone(differences(got, s.pattern()), "the screen copy")
                    self.run_startup(s)
                    if save:
                        run_save(self, s, s.path("cut"))

class WaylandIdle(unittest.TestCase):
    """With the save dialog open and its caret blinking, the program waits
    at almost no cost: a blink hands the compositor the path box's pixels
    alone, in the dialog's own small buffer, never the whole full-screen
    window (which would cost a copy of a screen's worth of pixels for every
    blink, on a compositor that holds the last buffer shown, as sway does).
    What the program sends is read off its protocol log, and its threads'
    sleeps off the kernel's count: both are the same on any machine, loaded
    or not. What is typed shows in the box all the same."""

    IDLE_S = 3.0
    # The toolkit's caret shows and hides once each per second.
    BLINKS_PER_S = 2
    # A blink commits the dialog's buffer once.
    COMMITS_PER_BLINK = 1
    # The times the program's threads may go to sleep per blink, all told:
    # the caret's timer, the compositor's release of a buffer and the
    # frame's pacing wake a thread or two each (some 7 in all); a timer left
    # running at the display's rate would add 30.
    WAKEUPS_PER_BLINK = 15
    # The dialog's buffer: its client area, the title strip above it and a
    # border all round, in logical pixels.
    DIALOG_BUFFER = (DIALOG_SIZE[0] + 4, DIALOG_SIZE[1] + STRIP + 4)
    PATH_BOX = (4125 / TWIPS, 300 / TWIPS)  # the path box: its width and height

    def setUp(self):
        require(self, NEEDED)

    def test_dialog_open_idle_sends_the_caret_alone(self):
        for width, height, scale in [(3840, 2160, 1), (3840, 2160, 2)]:
            with self.subTest("%dx%d at scale %d" % (width, height, scale)):
                with WaylandSession(width, height, scale) as s:
                    program = open_save_dialog(s, env={"WAYLAND_DEBUG": "client"})
                    time.sleep(1.0)
                    self.check_idle(program, scale)
                    # Typed text shows in the box.
                    dx, dy = DIALOG
                    box = tuple(round(v) for v in device_box(
                        (dx + 3, dy + 14, dx + 278, dy + 34), scale))
                    empty = s.screenshot().crop(box)
                    s.type_text("abc")
                    wait_until(lambda: differences(s.screenshot().crop(box), empty), 10,
                               "the typed text in the path box")
                    self.assertTrue(program.running())

    def check_idle(self, program, scale):
        """Watches the idle program for IDLE_S: what it committed and how
        often it slept, against what the caret's blinks meanwhile call for."""
        since = len(program.stderr())
        slept = sleeps(program.pid)
        t = time.monotonic()
        time.sleep(self.IDLE_S)
        elapsed = time.monotonic() - t
        slept = sleeps(program.pid) - slept
        sent = commits(program.stderr(), since)
        print("idle at scale %d for %.1f s: %d commits, %d pixels sent at most in one, "
              "%d sleeps" % (scale, elapsed, len(sent), max((c.damaged for c in sent), default=0),
                             slept))
        # The caret's timer cannot fire more often than this meanwhile; on
        # a loaded machine it fires less often.
        blinks = int(elapsed * self.BLINKS_PER_S) + 1
        shown = [c for c in sent if c.damage]
        self.assertTrue(shown, "the caret did not blink: nothing was sent in %.1f s" % elapsed)
        box_w, box_h = (v * scale for v in self.PATH_BOX)
        buffer_w, buffer_h = (v * scale for v in self.DIALOG_BUFFER)
        for c in sent:
            self.assertLessEqual(c.damaged, box_w * box_h,
                                 "a blink sent more than the path box: %s" % (c,))
            if c.buffer:
                self.assertTrue(c.buffer[0] <= buffer_w and c.buffer[1] <= buffer_h,
                                "a blink sent a buffer larger than the dialog: %s" % (c,))
        self.assertLessEqual(len(sent), self.COMMITS_PER_BLINK * blinks,
                             "%d commits in %.1f s: %s" % (len(sent), elapsed, sent))
        self.assertLessEqual(slept, self.WAKEUPS_PER_BLINK * blinks,
                             "the program slept and woke %d times in %.1f s" % (slept, elapsed))


class WaylandSources(unittest.TestCase):
    """Each way of taking pictures on a wlroots compositor gives the screen
    exactly, in device pixels, also on a scaled output and on one turned
    upright."""

    def setUp(self):
        require(self, NEEDED + PORTAL_NEEDED)

    def test_screencopy_and_portal_give_the_screen(self):
        for width, height, scale, transform in [(1920, 1080, 1, "normal"),
                                                (3840, 2160, 2, "normal"),
                                                (1080, 1920, 1, "90")]:
            with self.subTest("%dx%d at scale %d, transform %s" % (width, height, scale,
                                                                    transform)):
                with WaylandSession(width, height, scale, portal=True,
                                    transform=transform) as s:
                    picture = s.pattern(seed=scale)
                    s.show_picture(picture)
                    for source in ("screencopy", "portal"):
                        got, times = s.grab(source)
                        self.assertEqual(got.size, (width, height), source)
                        self.assertIsNone(differences(got, picture), source)


class KWin(unittest.TestCase):
    """KDE's compositor with its screenshot permission checks on, as every
    user has them, and Torvelin installed as a user installs it: the
    installed program freezes the screen exactly, with the palette at its
    place, a stroke drawn with KWin's fake pointer shows, and 終了 ends it. A
    copy of the same program elsewhere is refused: it takes the portal's
    picture where a portal runs, and where none gives pictures (as on this
    machine, which has no Plasma portal) it says so, names KDE Plasma and
    the program to start, and ends."""

    REFUSED = "cannot take a picture of the screen: KDE Plasma refused to give one"

    def setUp(self):
        require(self, KWIN_NEEDED)

    def test_installed_program_captures_and_starts(self):
        with KWinSession(1920, 1080, 1, installed=True) as s:
            picture = s.pattern(seed=3)
            s.show_picture(picture)
            got, times = s.grab("kwin")
            self.assertIsNone(differences(got, picture))
            program = s.start(program=s.installed_program, copy=False)
            wait_until(lambda: palette_shown(s), 20, "the palette at its place")
            print("exec to palette on KWin, installed: %.2f s (screenshots included)"
                  % (time.monotonic() - program.started))
            frame = palette_frame(1)
            self.assertIsNone(same_outside(s.screenshot(), picture, [frame]),
                              "the canvas is not the picture")
            line = [(300 + 20 * i, 500 + 2 * i) for i in range(21)]
            s.drag(line)
            changed = wait_until(lambda: same_outside(s.screenshot(), picture, [frame]), 10,
                                 "the stroke on the canvas")
            l, t, r, b = changed
            self.assertTrue(l >= 295 and r <= 710 and t >= 495 and b <= 545, changed)
            self.assertEqual(s.screenshot().getpixel((400, 510)), (0, 0, 0))
            self.assertTrue(program.running())
            s.click(PALETTE[0] + QUIT[0], PALETTE[1] + QUIT[1])
            self.assertEqual(program.wait(10), 0)
            self.assertNotIn("cannot take a picture", program.stderr())

    def test_copy_elsewhere_is_refused_and_says_so(self):
        with KWinSession(1920, 1080, 1, installed=True) as s:
            picture = s.pattern(seed=4)
            s.show_picture(picture)
            # The installed program itself, byte for byte, at another path.
            program = s.start(program=s.installed_program)
            copy = s.path("torvelin")
            wait_until(lambda: self.REFUSED in program.stderr(), 20, "the refusal on stderr")
            said = [line for line in program.stderr().splitlines() if line.startswith("torvelin:")]
            self.assertEqual(len(said), 1, said)
            self.assertIn("(%s)" % copy, said[0])
            # ...and says which program to start instead.
            self.assertIn("the installed program (%s)" % s.installed_program, said[0])
            # The same in a message box over the screen, and nothing else of
            # the program's: no canvas, no palette.
            box = wait_until(lambda: differences(s.screenshot(), picture), 10, "the message box")
            l, t, r, b = box
            self.assertTrue(r - l < 1000 and b - t < 400, "more than a message changed: %r"
                            % (box,))
            self.assertFalse(palette_shown(s))
            self.assertTrue(program.running(), "the message went unseen")
            s.key("Return")
            self.assertEqual(program.wait(10), 1)
            wait_until(lambda: differences(s.screenshot(), picture) is None, 10,
                       "the screen without the message")

    def test_copy_elsewhere_falls_back_to_the_portal(self):
        # Plasma's own portal asks KWin for the picture as itself; a portal
        # of the tests stands in for it, with a picture unlike the screen's,
        # so that the canvas shows whose picture it froze.
        with KWinSession(1920, 1080, 1, installed=True) as s:
            s.show_picture(s.pattern(seed=5))
            portals = s.pattern(seed=6)
            requests = start_portal(s, portals)
            program = s.start(program=s.installed_program)
            wait_until(lambda: palette_shown(s), 20, "the palette at its place")
            self.assertIsNone(same_outside(s.screenshot(), portals, [palette_frame(1)]),
                              "the canvas is not the portal's picture")
            self.assertEqual(requests(), 1)
            self.assertNotIn("cannot take a picture", program.stderr())
            s.click(PALETTE[0] + QUIT[0], PALETTE[1] + QUIT[1])
            self.assertEqual(program.wait(10), 0)


def start_portal(s, picture):
    """Starts the tests' desktop portal on the session's bus, answering each
    screenshot request with `picture` (in a file the program may delete, as
    it does); returns a function that counts the requests so far."""
    path = s.path("portal.png")
    picture.save(path)
    script = s.path("fake_portal.py")
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                             "fake_portal.py"), script)
    out = s.path("fake_portal.out")
    for name in (path, script):
        os.chown(name, s.uid, s.gid)
    s.spawn(["/usr/bin/python3", script, "picture", path], out=out)

    def said():
        with open(out) as f:
            return f.read().splitlines()

    wait_until(lambda: "ready" in said(), 20, "the tests' portal")
    return lambda: sum(line.startswith("request ") for line in said())


if __name__ == "__main__":
    main()
