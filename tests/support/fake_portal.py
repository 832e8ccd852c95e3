#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A desktop portal that only takes screenshots, and answers as told, for
the tests of the program's portal source on a private session bus:

    fake_portal.py picture PATH   answers with the picture file PATH
    fake_portal.py refuse CODE    answers "no" with response CODE (1, 2)
    fake_portal.py silent         takes the request and never answers
    fake_portal.py moved PATH     answers a moment later at another request
                                  path than the caller's token asks for
                                  (older portals)
    fake_portal.py error          refuses the call itself

It prints "ready" once it owns the portal's name, and each request's
options (handle_token, interactive) on a line of its own as it takes it.
"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.portal.Desktop"
MOVED_ANSWER_MS = 300
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="Screenshot">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


def request_path(sender, token):
    return "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)


def main():
    mode, arg = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else "")
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)

    def answer(bus, sender, path, code, results):
        bus.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                        GLib.Variant("(ua{sv})", (code, results)))
        return False

    def call(bus, sender, path, interface, method, params, invocation):
        options = params.unpack()[1]
        print("request token=%s interactive=%s" % (options.get("handle_token"),
                                                  options.get("interactive")), flush=True)
        if mode == "error":
            invocation.return_dbus_error("org.freedesktop.DBus.Error.AccessDenied", "no")
            return
        handle = request_path(sender, options.get("handle_token", "t"))
        if mode == "moved":
            handle = PATH + "/request/elsewhere/1"
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        if mode in ("picture", "moved"):
            results = {"uri": GLib.Variant("s", "file://" + arg)}
            # An older portal names the path only in its reply: its caller
            # listens there once the reply is in.
            GLib.timeout_add(MOVED_ANSWER_MS if mode == "moved" else 0, answer, bus, sender,
                             handle, 0, results)
        elif mode == "refuse":
            GLib.idle_add(answer, bus, sender, handle, int(arg), {})

    def get_property(bus, sender, path, interface, name):
        return GLib.Variant("u", 1)

    def acquired(bus, name):
        print("ready", flush=True)

    def bus_acquired(bus, name):
        bus.register_object(PATH, node.interfaces[0], call, get_property, None)

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, bus_acquired,
                     acquired, lambda *a: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
