# SPDX-License-Identifier: GPL-3.0-or-later
"""A headless GNOME Shell session for the end-to-end tests, with its
desktop portal: the sway session's way of running things, GNOME's
compositor and services.

    from gnome import GnomeSession, GNOME_NEEDED

    with GnomeSession(1920, 1080) as s:
        s.set_permission("yes")
        s.show_picture(s.pattern())
        s.start()

GNOME Shell runs as its own display server on a virtual monitor. It asks
the system bus for the login manager and more: the session's own bus
stands in for it, so that nothing of the machine's is used. Pointer,
keyboard and screenshots come from the helper gnome_helper.py (mutter's
remote-desktop input, the shell's own screenshots). The shell offers no
list of windows to a test, so `windows()` is empty: tests judge by the
screen alone.
"""

import os
import re
import shutil
import time

from PIL import Image

import harness
from harness import Failure, wait_until
from wayland import WaylandSession, logged_object

GNOME_NEEDED = ["gnome-shell", "dbus-daemon", "dbus-update-activation-environment", "setpriv",
                "/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-gnome"]
HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gnome_helper.py")
# The Python with the GObject bindings (Debian's, not a virtual environment's).
PYTHON = "/usr/bin/python3"
SHELL_START_S = 60
# How often the shell is started before the test gives up on it.
SHELL_STARTS = 2
OVERVIEW_S = 20
ESCAPE_WAIT_S = 2


class GnomeSession(WaylandSession):
    """GNOME Shell headless on one virtual monitor of `width` x `height`,
    with the desktop portal (and its GNOME back-end) on the session bus."""

    needs_bus = True
    desktop = "GNOME"
    shell_start_s = SHELL_START_S

    def __init__(self, width=1920, height=1080, timeout=180):
        super().__init__(width, height, 1, portal=True, timeout=timeout)
        self._shots = 0

    def _start_compositor(self):
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        # Headless GNOME Shell now and then starts without ever answering on
        # the bus; before the program has run at all, that is the test
        # machine's trouble, and the shell gets one more start.
        for attempt in range(SHELL_STARTS):
            try:
                self._start_shell()
                return
            except Failure:
                if attempt + 1 == SHELL_STARTS:
                    raise
                # The shell goes with all it started, before the next one
                # takes its display's name.
                self._stop_compositor()
                os.replace(self._path("gnome-shell.log"),
                           self._path("gnome-shell-%d.log" % (attempt + 1)))
                for name in ("wayland-1", "wayland-1.lock"):
                    if os.path.exists(self._path(name)):
                        os.remove(self._path(name))

    def _start_shell(self):
        self._sway = self.spawn_logged(
            ["gnome-shell", "--headless", "--wayland", "--no-x11", "--wayland-display",
             "wayland-1", "--virtual-monitor", "%dx%d" % (self.width, self.height)],
            "gnome-shell.log", group=True)
        socket = self._path("wayland-1")

        def up():
            if self._sway.poll() is not None:
                raise Failure("gnome-shell ended: " + self._read("gnome-shell.log")[-2000:])
            return os.path.exists(socket) and self._shell_answers()

        wait_until(up, self.shell_start_s, "gnome-shell to start", interval=0.2)

    def spawn_logged(self, cmd, log, group=False):
        return harness._spawn(self.as_user(cmd), self.env, err=self._path(log), group=group)

    def _shell_property(self, name):
        return self.run(["dbus-send", "--session", "--print-reply", "--dest=org.gnome.Shell",
                         "/org/gnome/Shell", "org.freedesktop.DBus.Properties.Get",
                         "string:org.gnome.Shell", "string:" + name], check=False)

    def _shell_answers(self):
        return "variant" in self._shell_property("ShellVersion")

    def _in_overview(self):
        return "boolean true" in self._shell_property("OverviewActive")

    def _leave_overview(self):
        # The shell starts in its overview, a moment after it answers;
        # Escape leaves it for the desktop.
        wait_until(self._in_overview, OVERVIEW_S, "the shell's overview at start")

        def left():
            self.key("Escape")
            deadline = time.monotonic() + ESCAPE_WAIT_S
            while time.monotonic() < deadline:
                if not self._in_overview():
                    return True
                time.sleep(0.1)
            return False

        wait_until(left, OVERVIEW_S, "the shell to leave its overview")

    def _start_portal(self):
        # D-Bus starts the portal's GNOME back-end: it must see the
        # compositor and the stand-in system bus.
        self.run(["dbus-update-activation-environment", "DBUS_SYSTEM_BUS_ADDRESS",
                  "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_CURRENT_DESKTOP",
                  "XDG_SESSION_TYPE"])
        self._others.append(self.spawn_logged(["/usr/libexec/xdg-desktop-portal", "-v"],
                                              "portal.log"))
        self.spawn(["dbus-monitor", "--session", "type='method_call',"
                    "interface='org.freedesktop.portal.Screenshot',member='Screenshot'"],
                   out=self._path("portal-calls.log"))
        self._wait_for_portal()

    def _start_pointer(self):
        # The helper runs as the session's user, who may not reach the
        # source tree: it runs from a copy in the session's folder.
        helper = self._path(os.path.basename(HELPER))
        shutil.copy(HELPER, helper)
        os.chmod(helper, 0o644)
        self._start_input_helper([PYTHON, helper])
        self._leave_overview()

    def _helper(self, line):
        self._pointer.stdin.write(line + "\n")
        self._pointer.stdin.flush()
        answer = self._pointer.stdout.readline().strip()
        if answer != "ok":
            raise Failure("the GNOME helper failed on %r: %s" % (line, answer))

    def portal_requests(self):
        """How many screenshots the portal has been asked for so far."""
        return self._read("portal-calls.log").count("member=Screenshot")

    def set_permission(self, value):
        """The portal's stored answer for screenshots by programs outside a
        sandbox: "yes", "no", or "unset" (GNOME asks the user)."""
        self._helper("permission " + value)

    def _grab(self):
        self._shots += 1
        path = self._path("shot%d.png" % (self._shots % 2))
        self._helper("shot " + path)
        with Image.open(path) as shot:
            return shot.convert("RGB")

    def type_text(self, text):
        self._helper("type " + text)

    def key(self, *names):
        for n in names:
            self._helper("key " + n)

    def windows(self):
        return []

    # The program's windows show in its protocol log instead: the program
    # runs with WAYLAND_DEBUG, which logs it on stderr.

    def start(self, args=(), env=None, program=None):
        return super().start(args, dict(env or {}, WAYLAND_DEBUG="client"), program)

    def toplevels(self):
        """How many top-level windows the program has asked for so far."""
        request = re.compile(logged_object("xdg_surface") + r"\.get_toplevel\(")
        return sum(1 for line in self.program.stderr().splitlines() if request.search(line))

    def message_box_focused(self):
        """Whether the program's newest top-level window is a message box
        (any window but the full-screen host) and has the keyboard. Until
        the box's own request is logged, the newest window is the host,
        which had the keyboard long before."""
        lines = self.program.stderr().splitlines()
        last = max((i for i, line in enumerate(lines) if ".get_toplevel(" in line),
                   default=None)
        if last is None:
            return False
        toplevel = re.search(r"(%s)\.get_toplevel\(new id (%s)" % (
            logged_object("xdg_surface"), logged_object("xdg_toplevel")), lines[last])
        if not toplevel or any(toplevel.group(2) + ".set_fullscreen(" in line
                               for line in lines[last:]):
            return False
        # The box's own surface, named where its window role was asked for.
        named = re.compile(r"new id %s, (%s)" % (re.escape(toplevel.group(1)),
                                                 logged_object("wl_surface")))
        surface = next((m.group(1) for line in lines[:last] for m in [named.search(line)] if m),
                       None)
        enter = re.compile(logged_object("wl_keyboard") + r"\.enter\(")
        return surface is not None and any(
            enter.search(line) and surface + "," in line for line in lines[last:])

    def wait_message_box(self):
        wait_until(self.message_box_focused, 20, "a message box with the keyboard")

    def _ipc_socket(self):
        return None
