#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Pointer, keyboard, screenshots and portal permissions in a headless GNOME
Shell, for the end-to-end tests. It runs inside the session (as its user, on
its bus) and takes commands one a line on stdin, answering each with "ok"
(or "error: ..."):

    move X Y         the pointer to (X, Y) in the layout, logical pixels
    down B / up B    press or release button B (1 left, 2 middle, 3 right)
    key NAME         press and release the key with X keysym name NAME
    type TEXT        type TEXT, a character at a time
    shot PATH        a screenshot of the whole screen, without the cursor
    permission V     the portal's screenshot permission for programs outside
                     a sandbox: "yes", "no", or "unset" (the desktop asks)

Input goes through mutter's remote-desktop interface, a real input device
for the compositor. It moves the pointer only by steps: the first move
pushes it into the top left corner (where the layout clamps it), and every
move steps from where the last one ended (a push with a button held would
drag through the corner). The shell finds the window under the pointer
only when it next draws the screen, which is slow at 4K without a GPU: a
press that follows a move at once would go to the window the pointer left,
so a press waits a moment after a move. Screenshots come from GNOME Shell's own screenshot interface,
which answers only a few known programs on the bus: the helper takes the
name of one of them (this session's bus holds no real one).
"""

import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 0x110, 0x111, 0x112
BUTTONS = {1: BTN_LEFT, 2: BTN_MIDDLE, 3: BTN_RIGHT}
# A push far enough into the corner from anywhere on any test's layout.
CORNER_PUSH = -20000.0
CALL_TIMEOUT_MS = 30000
PRESS_AFTER_MOVE_S = 0.5
# How far the pointer steps aside and back before a press, in pixels.
NUDGE = 1
# Programs the shell lets take screenshots.
SCREENSHOT_CALLER = "org.gnome.Screenshot"
# The portal keeps the answer for programs outside a sandbox under an empty
# application id, in this table and entry.
PERMISSION_TABLE = "screenshot"
PERMISSION_ID = "screenshot"
HOST_APP = ""


class Gnome:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self._owns_screenshot_name = False
        path = self.call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                         "org.gnome.Mutter.RemoteDesktop", "CreateSession", None)[0]
        self.session = path
        self.remote("Start", None)
        self.at = None  # where the pointer is, once known
        self.moved = False  # since the last button change

    def call(self, name, path, interface, method, args, timeout=CALL_TIMEOUT_MS):
        reply = self.bus.call_sync(name, path, interface, method, args, None,
                                   Gio.DBusCallFlags.NONE, timeout, None)
        return reply.unpack() if reply is not None else ()

    def remote(self, method, args):
        self.call("org.gnome.Mutter.RemoteDesktop", self.session,
                  "org.gnome.Mutter.RemoteDesktop.Session", method, args)

    def move(self, x, y):
        if self.at is None:
            self.step(CORNER_PUSH, CORNER_PUSH)
            self.at = (0, 0)
        self.step(x - self.at[0], y - self.at[1])
        self.at = (x, y)
        self.moved = True

    def step(self, dx, dy):
        self.remote("NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(dx), float(dy))))

    def button(self, number, pressed):
        if pressed and self.moved:
            time.sleep(PRESS_AFTER_MOVE_S)
            # GNOME Shell 48 drops a press from a pointer that has only just
            # arrived: it gives the window it found under the pointer the
            # pointer only with a later motion. A step aside and back is that
            # motion, and the press waits for the shell to act on it.
            self.step(NUDGE, 0)
            self.step(-NUDGE, 0)
            time.sleep(PRESS_AFTER_MOVE_S)
        self.moved = False
        self.remote("NotifyPointerButton", GLib.Variant("(ib)", (BUTTONS[number], pressed)))

    def keysym(self, sym):
        for pressed in (True, False):
            self.remote("NotifyKeyboardKeysym", GLib.Variant("(ub)", (sym, pressed)))

    def key(self, name):
        sym = keysym_from_name(name)
        if sym is None:
            raise ValueError("no key named %r" % name)
        self.keysym(sym)

    def type(self, text):
        for ch in text:
            code = ord(ch)
            # Latin-1 keysyms are the characters; others are 0x1000000 + code.
            self.keysym(code if 0x20 <= code <= 0xFF else 0x1000000 + code)

    def shot(self, path):
        if not self._owns_screenshot_name:
            self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "RequestName", GLib.Variant("(su)", (SCREENSHOT_CALLER, 4)))
            self._owns_screenshot_name = True
        ok, _ = self.call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                          "org.gnome.Shell.Screenshot", "Screenshot",
                          GLib.Variant("(bbs)", (False, False, path)))
        if not ok:
            raise RuntimeError("the shell took no screenshot")

    def permission(self, value):
        store = ("org.freedesktop.impl.portal.PermissionStore",
                 "/org/freedesktop/impl/portal/PermissionStore",
                 "org.freedesktop.impl.portal.PermissionStore")
        if value == "unset":
            try:
                self.call(*store, "DeletePermission",
                          GLib.Variant("(sss)", (PERMISSION_TABLE, PERMISSION_ID, HOST_APP)))
            except GLib.Error:
                pass  # nothing stored yet
            return
        self.call(*store, "SetPermission",
                  GLib.Variant("(sbssas)", (PERMISSION_TABLE, True, PERMISSION_ID, HOST_APP,
                                            [value])))


def keysym_from_name(name):
    names = {"Return": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09, "BackSpace": 0xFF08,
             "space": 0x20}
    if name in names:
        return names[name]
    return ord(name) if len(name) == 1 else None


def serve(gnome):
    commands = {
        "move": lambda a: gnome.move(int(a[0]), int(a[1])),
        "down": lambda a: gnome.button(int(a[0]), True),
        "up": lambda a: gnome.button(int(a[0]), False),
        "key": lambda a: gnome.key(a[0]),
        "shot": lambda a: gnome.shot(a[0]),
        "permission": lambda a: gnome.permission(a[0]),
    }
    print("ready", flush=True)
    for line in sys.stdin:
        line = line.rstrip("\n")
        word, _, rest = line.partition(" ")
        try:
            if word == "type":
                gnome.type(rest)
            else:
                commands[word](rest.split())
            print("ok", flush=True)
        except (KeyError, IndexError, ValueError, RuntimeError, GLib.Error) as e:
            print("error: %s" % e, flush=True)


if __name__ == "__main__":
    serve(Gnome())
