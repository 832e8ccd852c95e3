# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real program on a private headless Wayland compositor (sway).

    from wayland import WaylandSession, main

    with WaylandSession(1920, 1080, scale=1) as s:
        s.show_picture(s.pattern())
        s.start()
        ...

sway refuses to run as root: as root, everything of a session (sway, the
program, grim, wtype, the pointer helper, D-Bus and the portal) runs as an
unprivileged test user, with the session's own XDG_RUNTIME_DIR. sway's
headless output has no pointer until a client makes one: the pointer helper
of the tests (virtual_pointer) is that client, and `wtype` is the keyboard.
Screenshots come from `grim`, in device pixels.

Positions given to the input methods are in logical pixels of the layout
(at scale 2, a 3840 x 2160 output is 1920 x 1080 of them); screenshots and
pictures are in device pixels.
"""

import fcntl
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

import harness
from children import _running
from harness import Failure, Program, _all, _spawn, _stop, _stop_group, wait_until, pattern

TEST_USER = "torvelin-e2e"
# sway hides the cursor this long after the last pointer input (its
# `hide_cursor 100`, with a margin).
CURSOR_HIDE_S = 0.3
# How far apart two pictures must agree before the cursor counts as hidden,
# and how often to try.
CURSOR_SETTLE_S = 0.15
CURSOR_SETTLE_TRIES = 8
# How long wtype's new keyboard waits before its first key.
KEYBOARD_WAIT_MS = 600
SKIP_CODE = 77

# What the sessions need, by program. A missing one ends the run with a
# clear message; under CI it is a failure (the set-up script installs them).
NEEDED = ["sway", "swaymsg", "grim", "wtype", "setpriv"]
PORTAL_NEEDED = ["dbus-daemon", "dbus-update-activation-environment", "pipewire",
                 "/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-wlr",
                 # the portal offers screenshots only with an Access dialog back-end
                 "/usr/libexec/xdg-desktop-portal-gtk"]

KWIN_NEEDED = ["kwin_wayland", "dbus-daemon", "setpriv"]
# KWin's screenshot effect needs OpenGL: where KWin finds no render node it
# composites with QPainter and never offers its screenshot interface.
KWIN_NO_SCREENSHOTS = ("KWin composites with QPainter here (no GPU render node) and so offers "
                       "no screenshot interface (org.kde.KWin.ScreenShot2)")


def missing_programs(names):
    return [n for n in names if not (os.access(n, os.X_OK) if n.startswith("/")
                                     else shutil.which(n))]


def require(test, names):
    """Skips `test` (a TestCase) with a clear message when a program a
    session needs is missing; in CI, where everything must be installed,
    fails instead."""
    missing = missing_programs(names)
    if not missing:
        return
    message = "not installed: %s (bash scripts/setup.sh test installs them)" % ", ".join(missing)
    if os.environ.get("CI"):
        raise Failure(message)
    test.skipTest(message)


def _test_user():
    """The uid and gid everything of a session runs as: ours, or as root a
    system user made for the tests (once, under a lock, for parallel runs)."""
    if os.geteuid() != 0:
        return os.getuid(), os.getgid()
    with open("/tmp/torvelin-e2e-user.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            entry = pwd.getpwnam(TEST_USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home",
                            "--shell", "/usr/sbin/nologin", TEST_USER], check=True)
            entry = pwd.getpwnam(TEST_USER)
    return entry.pw_uid, entry.pw_gid


def built(name):
    """A test helper built with the tests (CTest passes their paths)."""
    path = os.environ.get("TORVELIN_" + name.upper())
    if not path or not os.access(path, os.X_OK):
        raise Failure("the test helper %s is not built (TORVELIN_%s)" % (name, name.upper()))
    return path


def logged_object(interface):
    """A pattern for an object of `interface` in a client's protocol log
    (WAYLAND_DEBUG=client), named "xdg_surface@12" by older libwayland and
    "xdg_surface#12" since 1.23."""
    return interface + r"[@#]\d+"


# A request as the client's protocol log prints it: "wl_surface@12.commit()".
_REQUEST = re.compile(r"->\s+(\w+)[@#](\d+)\.(\w+)\((.*)\)\s*$")


class Commit:
    """One surface commit the program sent: the surface, the size (device
    pixels) of the buffer attached with it or None, and the rectangles it
    said had changed, in buffer pixels."""

    def __init__(self, surface, buffer, damage):
        self.surface, self.buffer, self.damage = surface, buffer, damage

    @property
    def damaged(self):
        """The pixels the commit said had changed (overlaps counted twice)."""
        return sum(w * h for x, y, w, h in self.damage)

    def __repr__(self):
        return "Commit(%s, buffer %s, damage %s)" % (self.surface, self.buffer, self.damage)


def commits(log, since=0):
    """The commits in a client's protocol log, those printed from offset
    `since` on: what the program handed the compositor meanwhile. The log
    is read from its start, for the sizes of the buffers and the scales of
    the surfaces set up before."""
    buffers, scales, pending, found = {}, {}, {}, []
    offset = 0
    for line in log.splitlines(keepends=True):
        at, offset = offset, offset + len(line)
        m = _REQUEST.search(line)
        if not m:
            continue
        kind, oid, request, args = m.groups()
        args = [a.strip() for a in args.split(",")]
        name = "%s@%s" % (kind, oid)
        if kind == "wl_shm_pool" and request == "create_buffer":
            buffers[args[0].split()[-1]] = (int(args[2]), int(args[3]))
        elif kind != "wl_surface":
            continue
        elif request == "set_buffer_scale":
            scales[name] = int(args[0])
        elif request == "attach":
            pending.setdefault(name, {})["buffer"] = buffers.get(args[0])
        elif request in ("damage", "damage_buffer"):
            # Plain damage is in surface pixels: the buffer's are `scale` each.
            k = 1 if request == "damage_buffer" else scales.get(name, 1)
            x, y, w, h = (int(a) for a in args)
            pending.setdefault(name, {}).setdefault("damage", []).append(
                (x * k, y * k, w * k, h * k))
        elif request == "commit":
            state = pending.pop(name, {})
            if at >= since:
                found.append(Commit(name, state.get("buffer"), state.get("damage", [])))
    return found


class WaylandSession(harness.Lifetime):
    """sway headless with one output of `width` x `height` device pixels at
    `scale`; with `portal`, also a D-Bus session with PipeWire and the
    desktop portal for wlroots. With `transform` (sway's name: "90",
    "flipped-270", ...) the output is turned: `width` and `height` are the
    screen's as it shows, its mode turned the other way."""

    def __init__(self, width=1920, height=1080, scale=1, portal=False, timeout=150,
                 transform="normal"):
        self.width, self.height, self.scale = width, height, scale
        self.transform = transform
        self.portal = portal
        self.timeout = timeout
        self.program = None
        self._sway = self._pointer = None
        self._others = []
        self._runs = 0
        self.uid, self.gid = _test_user()
        self._tmp = tempfile.mkdtemp(prefix="torvelin-wl-")
        os.chown(self._tmp, self.uid, self.gid)
        self.env = None
        self._program_copy = None
        self._last_input = 0.0

    @property
    def logical_size(self):
        return round(self.width / self.scale), round(self.height / self.scale)

    # -- lifetime (entering and leaving: harness.Lifetime) --

    def close(self):
        # Every step runs even when one before it fails (a pipe to an input
        # helper that died): what is left would run on with the test.
        _all(lambda: _stop(self.program.proc if self.program else None),
             self._stop_pointer,
             *[lambda p=p: _stop(p) for p in reversed(self._others)],
             self._stop_compositor,
             self._stop_bus)

    def running(self):
        """The processes of this session that still run, as (pid, command
        line): whatever has the session's folder for its runtime folder,
        the compositor's helpers and the services D-Bus started included."""
        marker = ("XDG_RUNTIME_DIR=" + self._tmp).encode()

        def ours(pid, stat):
            with open("/proc/%d/environ" % pid, "rb") as f:
                if marker not in f.read().split(b"\0"):
                    return None
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                return pid, f.read().replace(b"\0", b" ").decode(errors="replace").strip()

        return _running(ours)

    def _stop_pointer(self):
        if self._pointer is None:
            return
        _stop(self._pointer)
        for pipe in (self._pointer.stdin, self._pointer.stdout):
            try:
                pipe.close()
            except OSError:  # what was left to write to a helper that died
                pass

    def _stop_compositor(self):
        # With whatever it started itself (sway its background, GNOME Shell
        # its helpers): it runs in a process group of its own.
        if self._sway is not None:
            _stop_group(self._sway.pid, self._sway)

    def _stop_bus(self):
        # The services D-Bus started (the portals, the accessibility bus)
        # are in the bus's process group: the daemon leads a session of its
        # own.
        bus = getattr(self, "_bus_pid", None)
        if not bus:
            return
        try:
            leads = os.getpgid(bus) == bus
        except ProcessLookupError:
            leads = False
        if leads:
            _stop_group(bus)
            return
        try:
            os.kill(bus, signal.SIGTERM)
        except ProcessLookupError:
            pass

    def _start(self):
        self.env = {
            "HOME": self._tmp,
            "XDG_RUNTIME_DIR": self._tmp,
            "XDG_CONFIG_HOME": self._path("config"),
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "XDG_CURRENT_DESKTOP": self.desktop,
        }
        self._as_user_mkdir("config")
        if self.portal or self.needs_bus:
            self._start_bus()
        self._start_compositor()
        self.env["WAYLAND_DISPLAY"] = "wayland-1"
        if self.portal:
            self._start_portal()
        self._start_pointer()

    needs_bus = False  # the compositor itself needs a session bus
    desktop = "sway"  # what XDG_CURRENT_DESKTOP names

    def _start_compositor(self):
        config = self._path("sway.conf")
        mode = (self.width, self.height)
        if self.transform.endswith(("90", "270")):
            mode = mode[::-1]
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution %dx%d position 0 0 scale %g transform %s\n"
                    % (*mode, self.scale, self.transform))
            f.write("output HEADLESS-1 background #000000 solid_color\n")
            f.write("seat seat0 hide_cursor 100\n")
            f.write("default_border none\ndefault_floating_border none\n")
            f.write("focus_follows_mouse no\n")
        env = dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman")
        self._sway = _spawn(self.as_user(["sway", "-c", config]), env,
                            err=self._path("sway.log"), group=True)
        socket = self._path("wayland-1")

        def up():
            if self._sway.poll() is not None:
                raise Failure("sway ended: " + self._read("sway.log")[-2000:])
            return os.path.exists(socket) and self._ipc_socket()

        self.env["SWAYSOCK"] = wait_until(up, 20, "sway to start")

    def _as_user_mkdir(self, name):
        os.makedirs(self._path(name), exist_ok=True)
        os.chown(self._path(name), self.uid, self.gid)

    def _ipc_socket(self):
        for name in os.listdir(self._tmp):
            if name.startswith("sway-ipc.") and name.endswith(".sock"):
                return self._path(name)
        return None

    def _start_bus(self):
        out = subprocess.run(self.as_user(["dbus-daemon", "--session", "--fork",
                                           "--print-address=1", "--print-pid=1"]),
                             env=self.env, capture_output=True, text=True, timeout=20,
                             check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
        self._bus_pid = int(out[1])

    def _start_portal(self):
        # The portal for wlroots ends at once without PipeWire; the services
        # are started by D-Bus, which must hand them the session's variables.
        self._others.append(_spawn(self.as_user(["pipewire"]), self.env,
                                   err=self._path("pipewire.log")))
        wait_until(lambda: os.path.exists(self._path("pipewire-0")), 10, "PipeWire to start")
        self.run(["dbus-update-activation-environment", "WAYLAND_DISPLAY",
                  "XDG_RUNTIME_DIR", "XDG_CURRENT_DESKTOP"])
        self._others.append(_spawn(self.as_user(["/usr/libexec/xdg-desktop-portal-wlr"]),
                                   self.env, err=self._path("portal-wlr.log")))
        self._others.append(_spawn(self.as_user(["/usr/libexec/xdg-desktop-portal"]),
                                   self.env, err=self._path("portal.log")))
        self._wait_for_portal()

    def _wait_for_portal(self):
        def answering():
            r = self.run(["dbus-send", "--session", "--print-reply",
                          "--dest=org.freedesktop.portal.Desktop",
                          "/org/freedesktop/portal/desktop",
                          "org.freedesktop.DBus.Properties.Get",
                          "string:org.freedesktop.portal.Screenshot", "string:version"],
                         check=False)
            return "uint32" in r

        wait_until(answering, 20, "the screenshot portal to answer")

    def _start_pointer(self):
        w, h = self.logical_size
        self._start_input_helper([self.tool("virtual_pointer"), str(w), str(h)])

    def _start_input_helper(self, cmd):
        """Starts the helper that takes input commands one a line and says
        "ready" first."""
        with open(self._path("pointer.log"), "w") as log:
            self._pointer = subprocess.Popen(
                self.as_user(cmd), env=self.env,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log,
                text=True, bufsize=1, preexec_fn=harness._die_with_parent)
        if self._pointer.stdout.readline().strip() != "ready":
            raise Failure("the input helper did not start: " + self._read("pointer.log"))

    # -- helpers --

    def tool(self, name):
        """A test helper, copied into the session's folder: the build tree
        may be out of the test user's reach."""
        copy = self._path(name)
        if not os.path.exists(copy):
            shutil.copy(built(name), copy)
            os.chmod(copy, 0o755)
        return copy

    def as_user(self, cmd):
        if os.geteuid() != 0:
            return list(cmd)
        # A change of user clears the signal a child gets when the test
        # dies (see harness._die_with_parent): setpriv sets it again.
        return ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups",
                "--pdeathsig=SIGKILL",
                *cmd]

    def _path(self, name):
        return os.path.join(self._tmp, name)

    def path(self, name):
        """A file in the session's folder, which the program may write."""
        return self._path(name)

    def _keep_evidence(self, error):
        lines = ["", "wayland e2e failure (%dx%d at scale %g%s): %s" % (
            self.width, self.height, self.scale, ", portal" if self.portal else "", error)]
        if self._sway is not None and self._sway.poll() is None:
            try:
                self.screenshot().save(self._path("failure.png"))
                lines.append("  screenshot: " + self._path("failure.png"))
            except Exception as e:  # evidence is best effort
                lines.append("  (no screenshot: %s)" % e)
        if self.program:
            err = self.program.stderr().strip()
            lines.append("  program stderr: " + (err[-3000:] if err else "(empty)"))
        lines.append("  files kept in " + self._tmp)
        print("\n".join(lines), file=sys.stderr)

    def run(self, cmd, check=True, timeout=30, input=None):
        """Runs a command as the session's user and returns its output."""
        r = subprocess.run(self.as_user(cmd), env=self.env, capture_output=True,
                           input=input, timeout=timeout,
                           stdin=None if input is not None else subprocess.DEVNULL)
        if check and r.returncode != 0:
            raise Failure("%s failed (%d): %s" % (" ".join(cmd), r.returncode,
                                                 r.stderr.decode(errors="replace").strip()))
        return r.stdout.decode(errors="replace") if isinstance(r.stdout, bytes) else r.stdout

    def spawn(self, cmd, out=None):
        p = _spawn(self.as_user(cmd), self.env, out=out)
        self._others.append(p)
        return p

    # -- the program --

    def start(self, args=(), env=None, program=None, copy=True, cwd=None):
        """Starts the program as the session's user. The program is copied
        into the session's folder first: the build tree may be out of the
        test user's reach. Without `copy`, `program` (one the test user can
        reach, such as an installed one) runs where it is. It runs in `cwd`
        if given (else the test's own folder, which that user may not be
        able to read)."""
        if self.program and self.program.running():
            raise Failure("the program is already running")
        if not copy:
            command = program
        else:
            if self._program_copy is None:
                self._program_copy = self._path("torvelin")
                shutil.copy(program or harness.program_path(), self._program_copy)
                os.chmod(self._program_copy, 0o755)
            command = self._program_copy
        e = dict(self.env)
        e.update(env or {})
        self._runs += 1
        out = self._path("program%d.out" % self._runs)
        err = self._path("program%d.err" % self._runs)
        self.program = Program(_spawn(self.as_user([command, *args]), e, out, err, cwd=cwd),
                               out, err)
        return self.program

    # -- the screen --

    def pattern(self, seed=0):
        return pattern(self.width, self.height, seed)

    def screenshot(self):
        """The whole output as it is now, in device pixels. The compositor
        shows the cursor for a moment after each move: the picture is taken
        once it is hidden again."""
        hidden = self._last_input + CURSOR_HIDE_S - time.monotonic()
        if hidden > 0:
            time.sleep(hidden)
        # A busy compositor handles the last input, and hides the cursor,
        # late: pictures are taken until two in a row agree.
        shot = self._grab()
        for _ in range(CURSOR_SETTLE_TRIES):
            time.sleep(CURSOR_SETTLE_S)
            again = self._grab()
            if again.tobytes() == shot.tobytes():
                break
            shot = again
        return shot

    def _grab(self):
        data = subprocess.run(self.as_user(["grim", "-t", "ppm", "-"]), env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        if data.returncode != 0:
            raise Failure("grim failed: " + data.stderr.decode(errors="replace"))
        import io
        return Image.open(io.BytesIO(data.stdout)).convert("RGB")

    def show_picture(self, picture):
        """Puts `picture` on the screen with a full-screen client of the
        tests' own, and waits until the screen shows exactly it."""
        path = self._path("picture%d.png" % len(self._others))
        picture.save(path)
        os.chown(path, self.uid, self.gid)
        self.spawn([self.tool("show_picture"), path])
        wait_until(lambda: harness.differences(self.screenshot(), picture) is None, 20,
                   "the screen to show the test's picture")

    def grab(self, source, count=1):
        """Pictures through one of the program's screen sources (the
        grab_screen helper): the last one, and each one's time in ms."""
        out = self._path("grab.png")
        times = self.run([self.tool("grab_screen"), source, out, str(count)], timeout=120)
        with Image.open(out) as picture:
            return picture.convert("RGB"), [float(t) for t in times.split()]

    def windows(self):
        """The compositor's windows: (title, rectangle in layout pixels,
        full-screen) for each, in tree order."""
        tree = json.loads(self.run(["swaymsg", "-r", "-t", "get_tree"]))
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                r = node["rect"]
                found.append((node.get("name") or "", (r["x"], r["y"], r["width"], r["height"]),
                              node.get("fullscreen_mode", 0) != 0))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(tree)
        return found

    def wait_message_box(self):
        """Waits for a message box of the program's (an ordinary window,
        titled after the program or not at all) to come up."""
        wait_until(lambda: any(w[0].strip() in ("", "TORVELIN", "— TORVELIN")
                               and w[0] != "Torvelin" for w in self.windows()), 10,
                   "the message box")

    # -- input (layout pixels) --

    def _pointer_command(self, line):
        self._last_input = time.monotonic()
        self._pointer.stdin.write(line + "\n")
        self._pointer.stdin.flush()
        answer = self._pointer.stdout.readline().strip()
        if answer != "ok":
            raise Failure("the pointer helper failed on %r: %s" % (line, self._read("pointer.log")))

    def move(self, x, y):
        self._pointer_command("move %d %d" % (round(x), round(y)))

    def press(self, x, y, button=1):
        self.move(x, y)
        self._pointer_command("down %d" % button)

    def release(self, x, y, button=1):
        self.move(x, y)
        self._pointer_command("up %d" % button)

    def click(self, x, y, button=1):
        self.press(x, y, button)
        self._pointer_command("up %d" % button)

    def double_click(self, x, y, button=1):
        self.move(x, y)
        for _ in range(2):
            self._pointer_command("down %d" % button)
            self._pointer_command("up %d" % button)

    def drag(self, points, button=1, step_delay=0.01):
        points = list(points)
        self.press(*points[0], button=button)
        for p in points[1:]:
            time.sleep(step_delay)
            self.move(*p)
        time.sleep(step_delay)
        self._pointer_command("up %d" % button)

    def paced_moves(self, points, rate):
        """Moves the pointer through `points` at `rate` per second on the
        helper's clock, without a round trip between moves; returns how
        many moves went out late and the seconds from first to last."""
        self._last_input = time.monotonic()
        self._pointer.stdin.write("path %g %d\n" % (rate, len(points)))
        self._pointer.stdin.write("".join("%d %d\n" % (round(x), round(y)) for x, y in points))
        self._pointer.stdin.flush()
        answer = self._pointer.stdout.readline().split()
        if not answer or answer[0] != "ok":
            raise Failure("the pointer helper failed on a path: " + self._read("pointer.log"))
        self._last_input = time.monotonic()
        return int(answer[1]), float(answer[2])

    @property
    def compositor_pid(self):
        return self._sway.pid

    def type_text(self, text):
        # A new virtual keyboard loses its first key unless it waits (300 ms
        # on an idle machine; more on a busy one).
        self.run(["wtype", "-s", str(KEYBOARD_WAIT_MS), "--", text])

    def key(self, *names):
        cmd = ["wtype", "-s", str(KEYBOARD_WAIT_MS)]
        for n in names:
            cmd += ["-k", n]
        self.run(cmd)


class KWinSession(WaylandSession):
    """KDE's compositor, `kwin_wayland --virtual`, instead of sway. The
    pointer helper speaks KWin's fake input (with KWin's permission checks
    for its Wayland protocols off); there is no keyboard. Pictures come from
    KWin's own screenshot interface, through the program's source for it.

    KWin checks who may take screenshots as it does for every user: it
    answers a program only when an installed desktop entry that declares
    the interface names the program's executable (its first word of Exec,
    made canonical, against the caller's /proc/PID/exe). The session's
    data folder, first on XDG_DATA_DIRS, holds such an entry for the tests'
    screenshot helper. With `installed`, Torvelin is installed into a prefix
    of the session's (`cmake --install`, its share/ on XDG_DATA_DIRS) before
    KWin starts, as a user installs it: `installed_program` is its path."""

    needs_bus = True
    desktop = "KDE"

    def __init__(self, width=1920, height=1080, scale=1, installed=False, **kwargs):
        super().__init__(width, height, scale, **kwargs)
        self.installed = installed
        self.installed_program = self._path("prefix/bin/torvelin") if installed else None

    def _start_compositor(self):
        data = self._path("share")
        self._declare_screenshot_helper(os.path.join(data, "applications"))
        data_dirs = [data]
        if self.installed:
            data_dirs.append(self._install(self._path("prefix")))
        self.env["XDG_DATA_DIRS"] = ":".join(data_dirs + ["/usr/local/share", "/usr/share"])
        # The packaged binary carries a file capability that a container
        # may refuse to execute; a plain copy runs.
        binary = self._path("kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), binary)
        os.chmod(binary, 0o755)
        env = dict(self.env, KWIN_COMPOSE="O2", KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                   QT_QPA_PLATFORM="wayland")
        self._sway = _spawn(self.as_user([binary, "--virtual", "--width", str(self.width // self.scale),
                                          "--height", str(self.height // self.scale),
                                          "--scale", str(self.scale), "--socket", "wayland-1"]),
                            env, err=self._path("kwin.log"), group=True)
        socket = self._path("wayland-1")

        def up():
            if self._sway.poll() is not None:
                raise Failure("kwin_wayland ended: " + self._read("kwin.log")[-2000:])
            if not os.path.exists(socket):
                return False
            if self._kwin_answers():
                return True
            if self._cannot_take_screenshots():
                # A limit of the machine, not a missing package: skipped in CI too.
                raise unittest.SkipTest(KWIN_NO_SCREENSHOTS)
            return False

        wait_until(up, 30, "kwin_wayland to start")

    def _declare_screenshot_helper(self, applications):
        """An entry that lets the tests' screenshot helper, where the
        session keeps its copy, take pictures through KWin."""
        os.makedirs(applications)
        with open(os.path.join(applications, "torvelin-tests-grab-screen.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=grab_screen\n"
                    "Exec=%s\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n"
                    % self.tool("grab_screen"))
        for folder in (self._path("share"), applications):
            os.chown(folder, self.uid, self.gid)

    def _install(self, prefix):
        """Installs the program's build tree into `prefix`; its data folder."""
        build = os.environ.get("TORVELIN_BUILD_DIR")
        if not build or not os.path.isfile(os.path.join(build, "cmake_install.cmake")):
            raise Failure("no build tree to install (TORVELIN_BUILD_DIR names it)")
        r = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                           capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            raise Failure("cmake --install failed: " + r.stdout + r.stderr)
        return os.path.join(prefix, "share")

    def _kwin(self, path, method, *args):
        return self.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin",
                         path, method, *args], check=False)

    def _kwin_answers(self):
        return "uint32" in self._kwin("/org/kde/KWin/ScreenShot2",
                                      "org.freedesktop.DBus.Properties.Get",
                                      "string:org.kde.KWin.ScreenShot2", "string:Version")

    def _cannot_take_screenshots(self):
        """Whether KWin, up and answering, says it composites with QPainter
        and does not support its screenshot effect."""
        kind = self._kwin("/Compositor", "org.freedesktop.DBus.Properties.Get",
                          "string:org.kde.kwin.Compositing", "string:compositingType")
        if 'string "qpainter"' not in kind:
            return False
        supported = self._kwin("/Effects", "org.kde.kwin.Effects.isEffectSupported",
                               "string:screenshot")
        return "boolean false" in supported

    def screenshot(self):
        picture, _ = self.grab("kwin")
        return picture

    def windows(self):
        return []

    # Keys KWin's fake input can press, by their evdev codes.
    KEYS = {"Return": 28, "Escape": 1, "Tab": 15, "space": 57}

    def key(self, *names):
        for name in names:
            self._pointer_command("key %d" % self.KEYS[name])


def main():
    harness.main()


__all__ = ["WaylandSession", "KWinSession", "KWIN_NEEDED", "require", "NEEDED", "PORTAL_NEEDED", "main", "Failure",
           "wait_until", "commits", "Commit"]
