# SPDX-License-Identifier: GPL-3.0-or-later
"""Cheap looks at an X screen and at a process, for the start-up and idle
measurements: a few pixels read straight from the server (no screenshot, no
helper process), and the process's counters from /proc."""

import ctypes
import ctypes.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import harness  # noqa: E402  (the e2e harness starts and stops the servers)

# The palette, once the program is up: its client area at (356, 22) and,
# in client pixels, spots of its back colour and of the quit button's
# colour, which is set last while the palette loads.
PALETTE_ORIGIN = (356, 22)
READY_SPOTS = [((1, 38), (255, 224, 192)), ((427, 38), (255, 224, 192)),
               ((15, 22), (255, 192, 192))]

_ZPixmap = 2
_AllPlanes = 0xFFFFFFFF


class _XImage(ctypes.Structure):
    # Only the leading fields are read.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_uint8)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class _XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class _XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong), ("area", _XRectangle),
                ("geometry", _XRectangle)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", _XDamageNotifyEvent),
                ("pad", ctypes.c_long * 24)]


_XDamageReportDeltaRectangles = 1


class Screen:
    """A connection of our own to an X display, for reading pixels."""

    def __init__(self, display, scale=1.0):
        self.scale = scale  # of the desktop: the palette's place and spots grow with it
        self._x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x.XGetImage.restype = ctypes.POINTER(_XImage)
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                      ctypes.c_ulong, ctypes.c_int]
        self._x.XFree.argtypes = [ctypes.c_void_p]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._dpy = self._x.XOpenDisplay(display.encode())
        if not self._dpy:
            raise RuntimeError("cannot open display " + display)
        self._root = self._x.XDefaultRootWindow(self._dpy)

    def watch_drawing(self):
        """Starts noting what is drawn anywhere on the screen (the Damage
        extension on the root window sees every window's drawing)."""
        self._damage_lib = ctypes.CDLL(ctypes.util.find_library("Xdamage"))
        d = self._damage_lib
        d.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int)]
        d.XDamageCreate.restype = ctypes.c_ulong
        d.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        event, error = ctypes.c_int(), ctypes.c_int()
        if not d.XDamageQueryExtension(self._dpy, ctypes.byref(event), ctypes.byref(error)):
            raise RuntimeError("the X server has no Damage extension")
        self._damage_event = event.value
        self._x.XPending.argtypes = [ctypes.c_void_p]
        self._x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        self._x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        d.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_ulong]
        self._damage = d.XDamageCreate(self._dpy, self._root, _XDamageReportDeltaRectangles)
        self._x.XSync(self._dpy, 0)

    def drawn_areas(self):
        """The rectangles (x, y, width, height) drawn since the last call."""
        out = []
        # Only drawing outside the damage already noted is reported: start
        # afresh each time.
        self._damage_lib.XDamageSubtract(self._dpy, self._damage, 0, 0)
        self._x.XSync(self._dpy, 0)
        event = _XEvent()
        while self._x.XPending(self._dpy):
            self._x.XNextEvent(self._dpy, ctypes.byref(event))
            if event.type == self._damage_event:
                a = event.damage.area
                out.append((a.x, a.y, a.width, a.height))
        return out

    def close(self):
        if self._dpy:
            self._x.XCloseDisplay(self._dpy)
            self._dpy = None

    def pixel(self, x, y):
        """The (r, g, b) shown at x, y."""
        img = self._x.XGetImage(self._dpy, self._root, x, y, 1, 1, _AllPlanes, _ZPixmap)
        if not img:
            raise RuntimeError("XGetImage failed at %d, %d" % (x, y))
        try:
            b, g, r = img.contents.data[0], img.contents.data[1], img.contents.data[2]
        finally:
            self._x.XFree(ctypes.cast(img.contents.data, ctypes.c_void_p))
            self._x.XFree(ctypes.cast(img, ctypes.c_void_p))
        return (r, g, b)

    def palette_up(self):
        """Whether the loaded palette is painted at its place."""
        ox, oy = PALETTE_ORIGIN
        k = self.scale
        return all(self.pixel(round((ox + x) * k), round((oy + y) * k)) == colour
                   for (x, y), colour in READY_SPOTS)


def cpu_seconds(pid):
    """User plus system CPU time of the whole process so far, in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # Fields after the command: state is field 3, utime 14 and stime 15.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status(pid, task=None):
    """The fields of /proc/<pid>/status (or of one thread's) as a dict."""
    path = "/proc/%d/status" % pid if task is None else "/proc/%d/task/%d/status" % (pid, task)
    out = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.partition(":")
            out[key] = value.strip()
    return out


def kib(value):
    return int(value.split()[0])


def threads(pid):
    """{thread id: name} of the process's threads."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
            out[int(tid)] = f.read().strip()
    return out


def context_switches(pid):
    """{thread id: (voluntary, involuntary)} switches so far, per thread."""
    out = {}
    for tid in threads(pid):
        try:
            s = status(pid, tid)
        except FileNotFoundError:
            continue  # the thread just ended
        out[tid] = (int(s["voluntary_ctxt_switches"]), int(s["nonvoluntary_ctxt_switches"]))
    return out


def default_program():
    return os.path.join(HERE, "..", "build", "torvelin")
