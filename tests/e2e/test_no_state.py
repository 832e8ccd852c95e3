# SPDX-License-Identifier: GPL-3.0-or-later
"""Nothing kept between runs: the real colour and file choosers, used and
closed, leave the home folder as it was and nothing running, and the next
run opens them exactly as the first did. No session bus is announced, as
in a plain X session, where D-Bus libraries would start one of their own
(dbus-launch, from dbus-x11, is installed for the tests)."""

import os
import tempfile
import unittest

from PIL import ImageDraw

from harness import Session, main, wait_until, settled_window

TWIPS = 15  # per pixel at 96 dpi


def centre(left, top, width, height):
    return round((left + width / 2) / TWIPS), round((top + height / 2) / TWIPS)


COMMAND2 = centre(1260, 300, 660, 240)    # 色設定 on the palette
COMMAND1_QUIT = centre(195, 300, 600, 240)  # 終了
OPTION13 = centre(5745, 300, 465, 255)    # 保存 (the tool)
BROWSE = centre(4200, 210, 885, 315)      # 参照 in the save dialog
CANCEL = centre(3105, 600, 1020, 285)     # キャンセル in the save dialog


def left_running(home):
    """The processes that run with `home` as their home folder."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                environ = f.read().split(b"\0")
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:  # ended meanwhile, or not ours to read
            continue
        if b"HOME=" + home.encode() in environ:
            found.append(command)
    return found


def tree(root):
    """Every path below `root`, with its size."""
    out = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            out[os.path.relpath(path, root)] = os.lstat(path).st_size
    return out


class NoState(unittest.TestCase):

    def test_choosers_keep_nothing(self):
        for wm in (False, True):
            with self.subTest("openbox" if wm else "no window manager"):
                with Session(1280, 1024, wm=wm) as s, \
                        tempfile.TemporaryDirectory() as home, \
                        tempfile.TemporaryDirectory() as out:
                    self.run_twice(s, home, out)

    def run_twice(self, s, home, out):
        s.set_background(s.pattern())
        env = {"HOME": home}
        for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            env[var] = os.path.join(home, var.lower())
        env["XDG_CONFIG_DIRS"] = os.path.join(home, "system")
        s.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env["XDG_RUNTIME_DIR"] = os.path.join(out, "runtime")  # no user bus there
        os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
        os.makedirs(os.path.join(out, "elsewhere"))
        picked = os.path.join(out, "elsewhere", "picked.bmp")

        first = self.use_choosers(s, env, picked, None)
        self.assertEqual(tree(home), {}, "the first run left files in the home folder")
        self.assertEqual(left_running(home), [], "the first run left processes running")
        self.use_choosers(s, env, picked, first)
        self.assertEqual(tree(home), {}, "the second run left files in the home folder")
        self.assertEqual(left_running(home), [], "the second run left processes running")

    def use_choosers(self, s, env, picked, expected):
        """One run: the colour chooser (a custom colour added, then OK) and
        the file chooser (a file in another folder picked). Each chooser as it
        opens must look as in `expected` (from the first run); returns how
        they looked."""
        program = s.start(env=env)
        s.wait_window("^Form1")
        palette, _ = settled_window(s, "^TORVELIN$")
        p = s.geometry(palette)
        seen = {}

        s.click(p.x + COMMAND2[0], p.y + COMMAND2[1])
        seen["colour"] = self.look_at(s, "^Select Color$", expected and expected["colour"],
                                      p.frame)
        s.key("alt+a")  # Add to Custom Colors
        s.key("Return")
        s.wait_no_window("^Select Color$")

        s.click(p.x + OPTION13[0], p.y + OPTION13[1])
        s.wait_window("^選択範囲ツール")
        s.drag([(600, 400), (700, 450), (800, 500)])
        dialog = s.wait_window("^ 保存")
        d = wait_until(lambda: s.geometry(dialog) if s.is_viewable(dialog) else None, 10,
                       "the save dialog mapped")
        s.click(d.x + BROWSE[0], d.y + BROWSE[1])
        seen["file"] = self.look_at(s, "^Save As$", expected and expected["file"], p.frame)
        s.key("ctrl+a")
        s.type_text(picked)
        s.key("Return")
        s.wait_no_window("^Save As$")
        s.click(d.x + CANCEL[0], d.y + CANCEL[1])
        s.wait_no_window("^ 保存")

        s.click(p.x + COMMAND1_QUIT[0], p.y + COMMAND1_QUIT[1])
        self.assertEqual(program.wait(10), 0, program.stderr())
        self.assertFalse(os.path.exists(picked), "browsing wrote a file")
        return seen

    def look_at(self, s, title, expected, palette):
        """The chooser's window as it first shows. With `expected`, waits
        until it looks exactly so (a text cursor blinks meanwhile). The
        palette stays on top: where it lies over the chooser (`palette`, its
        frame on the screen) in this run or the first, it is left out."""
        window, _ = settled_window(s, title)
        g = s.geometry(window)
        over = tuple(v - g.box[i % 2] for i, v in enumerate(palette))

        def picture():
            return s.screenshot().crop(g.box)
        if expected is None:
            # Two looks a cursor blink apart: keep the one that lasts.
            shot = wait_until(lambda: (lambda a, b: a if a.tobytes() == b.tobytes() else None)(
                picture(), picture()), 10, "the chooser painted")
            return (g.box, shot, over)
        box, shot, first_over = expected
        # Where a window manager puts a dialog can vary from run to run;
        # what it shows may not.
        self.assertEqual((g.width, g.height), (box[2] - box[0], box[3] - box[1]),
                         "%s opened at another size" % title)
        wanted = without(shot, over, first_over).tobytes()
        wait_until(lambda: without(picture(), over, first_over).tobytes() == wanted, 5,
                   "%s to open as in the first run" % title)
        return expected


def without(picture, *areas):
    """`picture` with each of `areas` ((l, t, r, b) in its pixels) blacked out."""
    out = picture.copy()
    draw = ImageDraw.Draw(out)
    for left, top, right, bottom in areas:
        if left < right and top < bottom:
            draw.rectangle((left, top, right - 1, bottom - 1), fill=(0, 0, 0))
    return out

if __name__ == "__main__":
    main()
