# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real program on a private X server, with real input.

A test opens a `Session` (a fresh Xvfb, optionally with openbox), starts the
program in it, waits for its windows, looks at the screen through
screenshots and sends input with xdotool:

    from harness import Session, main

    class Startup(unittest.TestCase):
        def test_palette(self):
            with Session(1280, 1024, wm=True) as s:
                s.set_background(s.pattern())
                s.start()
                palette = s.wait_window("^TORVELIN$")
                ...

    if __name__ == "__main__":
        main()

CTest passes the program's path as the first argument; `main()` takes it
off before unittest reads the rest. Everything a session started (program,
window manager, X server) is stopped when the `with` block ends, also on a
failure or a timeout; a failure saves a screenshot and the program's output
to a temporary folder and says where. The servers also die with this
process if it is killed outright.
"""

import ctypes
import io
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageGrab

# The pieces that the X and Wayland sessions share, under their old names.
from children import (Failure, Lifetime, Program, _all, _die_with_parent,  # noqa: F401
                      _raise_timeout, _spawn, _stop, _stop_group, wait_until)
from pictures import differences, pattern, same_outside, stroke_end  # noqa: F401

PROGRAM = None  # set by main() from the command line

# The X protocol's visual classes, by number.
VISUAL_CLASSES = ("StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor",
                  "DirectColor")


def program_path():
    if PROGRAM is None:
        raise RuntimeError("no program given: run as  test_x.py path/to/torvelin")
    return PROGRAM


def main():
    """Runs the unittest cases of the calling script with the program path
    from argv[1]."""
    global PROGRAM
    if len(sys.argv) < 2 or not os.path.isfile(sys.argv[1]):
        sys.exit("usage: %s path/to/torvelin [unittest options]" % sys.argv[0])
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    # CTest ends a test that runs too long with SIGTERM: unwind so that
    # every session cleans up after itself.
    signal.signal(signal.SIGTERM, _raise_timeout)
    unittest.main(verbosity=2)


# --- windows ----------------------------------------------------------------

def settled_window(s, name):
    """The id and geometry of the program's window named `name`, once it has
    stopped changing: start-up hides the palette and gives it a new native
    window when it makes it topmost."""
    def probe():
        try:
            window = s.wait_window(name)
            where = s.geometry(window)
        except Failure:
            if not s.program.running():
                raise
            return None  # the window went away between the two looks
        time.sleep(0.3)
        return (window, where) if s.find_windows(name) == [window] else None
    return wait_until(probe, 15, "the window %r to settle" % name)


class Geometry:
    """A window's client area on the screen, in pixels, and its frame."""

    def __init__(self, x, y, width, height, frame=None):
        self.x, self.y, self.width, self.height = x, y, width, height
        self.frame = frame or (x, y, x + width, y + height)

    @property
    def box(self):
        return (self.x, self.y, self.x + self.width, self.y + self.height)

    def __repr__(self):
        return "Geometry(%d, %d, %d x %d, frame %s)" % (
            self.x, self.y, self.width, self.height, self.frame)


class Session(Lifetime):
    """A private X server of the given size and depth (bits per pixel of its
    one screen: 8 is PseudoColor, 15, 16, 24 and 30 TrueColor), optionally
    managed by openbox, with the program started in it on request.
    `visual` names the class of the screen's default visual where it is not
    the server's usual one for the depth ("DirectColor", "StaticGray", ...).
    With `authorised=False` the server refuses every client (it asks for a
    cookie that nobody has): only the program is started then. `without`
    names server extensions turned off ("MIT-SHM", ...).

    `dpi` is the desktop's font resolution (the `Xft.dpi` resource, which
    GNOME and KDE set on a scaled desktop and Qt takes its scale from):
    192 is 200 %, 144 is 150 %. `monitors` splits the one X screen into
    RandR monitors, each (x, y, width, height), the first one primary, as
    `xrandr --setmonitor` does; with `primary=False` none is primary."""

    def __init__(self, width=1280, height=1024, wm=False, timeout=120, dpi=96, monitors=None,
                 primary=True, depth=24, visual=None, authorised=True, without=()):
        self.width, self.height, self.wm = width, height, wm
        self.depth, self.visual = depth, visual
        self.authorised = authorised
        self.without = list(without)
        self.dpi = dpi
        self.monitors = list(monitors or [])
        self.primary = primary
        self.timeout = timeout
        self.display = None
        self.program = None
        self._xvfb = self._openbox = None
        self._others = []
        self._runs = 0
        self._tmp = tempfile.mkdtemp(prefix="torvelin-e2e-")
        self.env = None

    # -- lifetime --

    def _start(self):
        self._start_server()
        self._set_scale()
        self._set_monitors()
        if self.wm:
            self._start_openbox()

    def close(self):
        # Every step runs even when one before it fails (CTest's SIGTERM
        # while the program is stopped): what is left would run on into the
        # next test.
        _all(lambda: _stop(self.program.proc if self.program else None),
             *[lambda p=p: _stop(p) for p in self._others],
             lambda: _stop(self._openbox),
             lambda: _stop(self._xvfb))

    def _start_server(self):
        read_end, write_end = os.pipe()
        cmd = ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
               "-dpi", "96", "-screen", "0", "%dx%dx%d" % (self.width, self.height, self.depth)]
        if self.visual:
            cmd += ["-cc", str(VISUAL_CLASSES.index(self.visual))]
        if not self.authorised:
            cmd += ["-auth", self._write_cookie()]
        for extension in self.without:
            cmd += ["-extension", extension]
        self._xvfb = _spawn(cmd, None, err=self._path("xvfb.log"), pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    raise Failure("Xvfb did not start: " + self._read("xvfb.log"))
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        for k in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY", "SESSION_MANAGER"):
            self.env.pop(k, None)
        self.env.setdefault("XDG_RUNTIME_DIR", self._tmp)

    def _write_cookie(self):
        """An authority file with one random cookie that no client is given:
        a server reading it lets in no client without it."""
        def field(data):
            return len(data).to_bytes(2, "big") + data
        path = self._path("server-cookie")
        with open(path, "wb") as f:
            f.write((256).to_bytes(2, "big") + field(os.uname().nodename.encode())
                    + field(b"0") + field(b"MIT-MAGIC-COOKIE-1") + field(os.urandom(16)))
        return path

    @property
    def scale(self):
        """The scale factor Qt takes from this desktop (2.0 at 192 dpi)."""
        return self.dpi / 96

    def _set_scale(self):
        if self.dpi == 96:
            return
        r = subprocess.run(["xrdb", "-merge"], input="Xft.dpi: %d\n" % self.dpi, env=self.env,
                           capture_output=True, text=True, timeout=20)
        if r.returncode != 0:
            raise Failure("xrdb failed: " + r.stderr.strip())

    def _set_monitors(self):
        if not self.monitors:
            return
        # The first monitor takes over the server's one output, and with it
        # the place of the monitor the server made for the whole screen; the
        # others are monitors without an output of their own.
        m = re.search(r"^(\S+) connected", self.run(["xrandr"]), re.M)
        if not m:
            raise Failure("xrandr shows no output")
        for i, (x, y, w, h) in enumerate(self.monitors):
            # Physical size in millimetres at 96 dots per inch.
            name = ("*" if i == 0 and self.primary else "") + "monitor%d" % i
            self.run(["xrandr", "--setmonitor", name, "%d/%dx%d/%d+%d+%d" % (
                w, round(w * 25.4 / 96), h, round(h * 25.4 / 96), x, y),
                m.group(1) if i == 0 else "none"])
        out = self.run(["xrandr", "--listmonitors"])
        if "Monitors: %d" % len(self.monitors) not in out:
            raise Failure("the monitors were not set: " + out)

    def _start_openbox(self):
        self._openbox = _spawn(["openbox", "--sm-disable"], self.env,
                               err=self._path("openbox.log"))

        def managing():
            if self._openbox.poll() is not None:
                raise Failure("openbox ended: " + self._read("openbox.log"))
            out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            return "window id #" in out

        wait_until(managing, 10, "openbox to manage the screen")

    # -- helpers --

    def _path(self, name):
        return os.path.join(self._tmp, name)

    def path(self, name):
        """A file in the session's folder, which the program may write."""
        return self._path(name)

    def _keep_evidence(self, error):
        lines = ["", "e2e failure on display %s (%dx%d, %s): %s" % (
            self.display, self.width, self.height,
            "openbox" if self.wm else "no window manager", error)]
        if self._xvfb is not None and self._xvfb.poll() is None:
            try:
                self.screenshot().save(self._path("failure.png"))
                lines.append("  screenshot: " + self._path("failure.png"))
                with open(self._path("windows.txt"), "w") as f:
                    f.write(self.run(["xwininfo", "-root", "-tree"], check=False))
                lines.append("  window tree: " + self._path("windows.txt"))
            except Exception as e:  # evidence is best effort
                lines.append("  (no screenshot: %s)" % e)
        if self.program:
            err = self.program.stderr().strip()
            lines.append("  program stderr: " + (err if err else "(empty)"))
        lines.append("  files kept in " + self._tmp)
        print("\n".join(lines), file=sys.stderr)

    def run(self, cmd, check=True, timeout=20):
        """Runs a command against this display and returns its output."""
        r = subprocess.run(cmd, env=self.env, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=timeout)
        if check and r.returncode != 0:
            raise Failure("%s failed (%d): %s" % (" ".join(cmd), r.returncode,
                                                 r.stderr.strip()))
        return r.stdout

    def spawn(self, cmd):
        """Starts a helper process on this display; stopped with the session."""
        p = _spawn(cmd, self.env)
        self._others.append(p)
        return p

    # -- the program --

    def start(self, args=(), env=None, program=None, cwd=None):
        """Starts the program (by default the one given on the command line)
        on this display, in `cwd` if given (else the test's own folder)."""
        if self.program and self.program.running():
            raise Failure("the program is already running")
        e = dict(self.env)
        e.update(env or {})
        self._runs += 1
        out = self._path("program%d.out" % self._runs)
        err = self._path("program%d.err" % self._runs)
        self.program = Program(_spawn([program or program_path(), *args], e, out, err, cwd=cwd),
                               out, err)
        return self.program

    # -- the screen --

    def pattern(self, seed=0):
        """A distinctive picture the size of this screen (see `pattern`)."""
        return pattern(self.width, self.height, seed)

    def screenshot(self):
        """The whole screen as it is now, as an RGB picture."""
        if self.depth != 24 or self.visual:
            # Pillow reads only 24-bit screens; ImageMagick reads any visual
            # through its colormap.
            r = subprocess.run(["import", "-window", "root", "png:-"], env=self.env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            if r.returncode != 0:
                raise Failure("import failed: %s" % r.stderr.decode(errors="replace").strip())
            return Image.open(io.BytesIO(r.stdout)).convert("RGB")
        return ImageGrab.grab(xdisplay=self.display).convert("RGB")

    def pixel(self, x, y):
        return self.screenshot().getpixel((x, y))

    def set_background(self, picture, verify=True):
        """Makes `picture` the root window's background. With `verify`, waits
        until the screen shows it (only where no window covers the root)."""
        path = self._path("background.png")
        picture.save(path)
        # display exits with 1 even when it set the background; what it
        # says on stderr tells a real failure.
        r = subprocess.run(["display", "-window", "root", path], env=self.env,
                           stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           timeout=60)
        if r.returncode not in (0, 1) or r.stderr.strip():
            raise Failure("could not set the root background: %s" % r.stderr.strip())
        if verify:
            wait_until(lambda: differences(self.screenshot(), picture) is None, 10,
                       "the root window to show the new background")

    # -- windows --

    def find_windows(self, name, visible=True):
        """Ids of the windows whose name matches the regular expression."""
        cmd = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + [
            "--name", name]
        return [int(w) for w in self.run(cmd, check=False).split()]

    def wait_window(self, name, timeout=15, visible=True):
        """Waits for a (visible) window whose name matches `name`; its id."""
        def found():
            if self.program and not self.program.running():
                raise Failure("the program ended (exit code %s) while waiting for %r: %s" % (
                    self.program.proc.returncode, name, self.program.stderr().strip()))
            ids = self.find_windows(name, visible)
            return ids[0] if ids else None
        return wait_until(found, timeout, "a window named %r" % name, interval=0.05)

    def wait_no_window(self, name, timeout=10):
        wait_until(lambda: not self.find_windows(name), timeout,
                   "no visible window named %r" % name)

    def window_info(self, window):
        return self.run(["xwininfo", "-id", str(window)])

    def geometry(self, window):
        """The window's client area on the screen, and the box of its frame
        (the window manager's decoration) when it has one."""
        info = self.window_info(window)

        def field(label):
            m = re.search(r"^\s*%s:\s*(-?\d+)" % re.escape(label), info, re.M)
            if not m:
                raise Failure("xwininfo gave no %s for window %d" % (label, window))
            return int(m.group(1))

        x, y = field("Absolute upper-left X"), field("Absolute upper-left Y")
        w, h = field("Width"), field("Height")
        frame = None
        extents = self.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", extents)
        if m:
            left, right, top, bottom = map(int, m.groups())
            frame = (x - left, y - top, x + w + right, y + h + bottom)
        return Geometry(x, y, w, h, frame)

    def is_viewable(self, window):
        return "IsViewable" in self.window_info(window)

    def stacking(self):
        """The root's children from bottom to top, as the X server stacks
        them (under a window manager these are mostly its frames)."""
        out = self.run(["xwininfo", "-root", "-children"])
        ids = re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M)
        return [int(i, 16) for i in reversed(ids)]

    def top_level_of(self, window):
        """The child of the root that holds `window` (its frame, or itself)."""
        while True:
            out = self.run(["xwininfo", "-id", str(window), "-tree"])
            m = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
            root = re.search(r"Root window id: (0x[0-9a-f]+)", out)
            if not m or not root or m.group(1) == root.group(1):
                return window
            window = int(m.group(1), 16)

    def is_above(self, upper, lower):
        """Whether window `upper` is stacked above window `lower`."""
        order = self.stacking()
        u, l = self.top_level_of(upper), self.top_level_of(lower)
        return order.index(u) > order.index(l)

    # -- input --

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)])

    def pointer(self):
        """Where the pointer is now."""
        out = self.xdotool("getmouselocation", "--shell")
        pos = dict(line.split("=", 1) for line in out.split())
        return int(pos["X"]), int(pos["Y"])

    def move(self, x, y):
        # --sync waits for the pointer to move, which it never does when it
        # is already there.
        if self.pointer() != (int(x), int(y)):
            self.xdotool("mousemove", "--sync", int(x), int(y))

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("click", button)

    def double_click(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("click", "--repeat", 2, "--delay", 60, button)

    def press(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("mousedown", button)

    def release(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("mouseup", button)

    def drag(self, points, button=1, step_delay=0.01):
        """Presses at the first point, moves through the others with the
        button held (`step_delay` s apart), and releases at the last. One
        xdotool run sends it all, so the moves come at an even pace."""
        points = [(int(x), int(y)) for x, y in points]
        self.move(*points[0])
        chain = ["mousedown", button]
        for p in points[1:]:
            chain += ["sleep", step_delay, "mousemove", p[0], p[1]]
        chain += ["sleep", step_delay, "mouseup", button]
        self.xdotool(*chain)

    def type_text(self, text, delay_ms=20):
        """Types text on the keyboard into the focused window."""
        self.xdotool("type", "--delay", delay_ms, "--", text)

    def key(self, *keys):
        """Presses keys by X name ("Return", "ctrl+a", "BackSpace")."""
        self.xdotool("key", "--delay", 20, *keys)

    def ask_window_manager_to_close(self, window):
        """Asks the window manager to close `window`, as a task bar does
        (_NET_CLOSE_WINDOW); it then sends the window WM_DELETE_WINDOW."""
        self._client_message(window, "_NET_CLOSE_WINDOW", [0, 2], to_root=True)

    def send_close(self, window):
        """Asks `window` to close as a window manager's close button does
        (a WM_DELETE_WINDOW message), from a client of its own: works with
        no window manager too."""
        self._client_message(window, "WM_PROTOCOLS", ["WM_DELETE_WINDOW"])

    def _client_message(self, window, kind, data, to_root=False):
        """Sends a 32-bit client message about `window`: to the window, or
        to the root window for its window manager. Atom names in `data` are
        interned."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                        ("pad", ctypes.c_long * 24)]  # an XEvent is 24 longs

        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise Failure("cannot open display %s" % self.display)
        try:
            e = ClientMessage()
            e.type = 33  # ClientMessage
            e.window = window
            e.message_type = x11.XInternAtom(dpy, kind.encode(), 0)
            e.format = 32
            for i, v in enumerate(data):
                e.data[i] = x11.XInternAtom(dpy, v.encode(), 0) if isinstance(v, str) else v
            # SubstructureRedirect and SubstructureNotify reach the manager.
            target, mask = (x11.XDefaultRootWindow(dpy), 0x180000) if to_root else (window, 0)
            x11.XSendEvent(dpy, target, 0, mask, ctypes.byref(e))
            x11.XFlush(dpy)
        finally:
            x11.XCloseDisplay(dpy)

    def move_window(self, window, x, y):
        """Asks for the window to move (its client area, or under a window
        manager possibly its frame, to x, y); poll `geometry` to see it."""
        self.xdotool("windowmove", window, x, y)


__all__ = ["Session", "Lifetime", "Program", "Geometry", "Failure", "main", "program_path",
           "pattern", "differences", "same_outside", "stroke_end", "wait_until"]
