#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a drag costs through the real X server, the way a user feels it.

    /usr/bin/python3 bench/drag.py [path/to/torvelin] [--moves N] [--rate HZ]
                                   [--sizes 1920x1080,3840x2160] [--dpi D] [--no-wm]
                                   [--cases all|canvas|selection]

On a private Xvfb (under openbox unless --no-wm) with a full-screen
picture as the desktop, the program is started once per screen size and
each case below is one drag of N pointer moves (2000) sent through XTest at
HZ (1000) by build/bench/xtest_drag. Reported per move: CPU time of the
program and of the X server (utime + stime from /proc, from the press until
the screen has settled), and the time from the last move to the last pixel
it changed on the screen (read back from the server around the pointer).

Cases: the pointer moving without a button (what the toolkit's delivery of
a move costs before any tool draws), the plain pen "普通" at widths 1 and 100, "多色線", "泡2", the
eraser over the wide stroke, and on the selection window ("保存") the
rubber band and the move of the lifted rectangle (256 x 192 pixels).
"""

import argparse
import json
import math
import os
import subprocess
import time

from screen_probe import Screen, default_program, harness

TWIPS = 15  # per pixel at 96 dpi

# Palette controls, (left, top, width, height) in twips in its client area.
CONTROLS = {
    "普通": (2265, 15, 465, 255),
    "多色線": (5025, 300, 735, 255),
    "泡2": (4725, 15, 435, 255),
    "消しゴム": (3615, 15, 750, 255),
    "保存": (5745, 300, 465, 255),
    "削除": (780, 300, 495, 240),
}
WIDTH_BAR = (1035, 30, 1050, 240)  # 線の太さ, 1 to 100

LIFTED = (256, 192)  # the rectangle cut out and moved, in pixels

# The goal per move at 3840 x 2160: the program's CPU, and the X server's
# as a share of the strongest peer's figures measured on the same kind of
# machine (normal pen 310 us, rubber band 265 us at 1920 x 1080).
TOOL_GOAL_US = 65
PEER_SERVER_US = {"普通 1": 310, "rubber band": 265}


def driver_path(program):
    return os.path.join(os.path.dirname(program), "bench", "xtest_drag")


def wave(width, height, moves):
    """A stroke across the screen: left to right in four swings up and
    down, a few pixels per move, never over the same pixels twice."""
    pts = []
    for i in range(moves + 1):
        t = i / moves
        x = width * (0.08 + 0.84 * t)
        y = height * (0.55 + 0.25 * math.sin(2 * math.pi * 4 * t))
        pts.append((round(x), round(y)))
    return pts


def band_path(width, height, moves, corner):
    """The rubber band's free corner: a wide loop that ends on `corner`."""
    cx, cy = corner
    pts = []
    for i in range(moves + 1):
        t = i / moves
        x = cx + width * 0.3 * math.sin(math.pi * t)
        y = cy + height * 0.2 * math.sin(2 * math.pi * 2 * t)
        pts.append((round(x), round(y)))
    return pts


def lift_path(width, height, moves, grab):
    """The pointer holding the lifted rectangle: to the right in two swings,
    clear of the save dialog."""
    gx, gy = grab
    pts = []
    for i in range(moves + 1):
        t = i / moves
        x = gx + width * 0.25 * t
        y = gy + height * 0.15 * math.sin(2 * math.pi * 2 * t)
        pts.append((round(x), round(y)))
    return pts


def box_around(point, width, height, half=80):
    x, y = point
    return (max(0, x - half), max(0, y - half), min(width, x + half), min(height, y + half))


class Bench:
    def __init__(self, session, program, args):
        self.s = session
        self.args = args
        self.driver = driver_path(program)
        self.shot = 0
        self.scale = session.scale
        # Where the pointer goes, and the rectangle lifted, in the units of
        # the input: device pixels on X11.
        self.width, self.height = session.width, session.height
        self.lifted = LIFTED
        self.proc = self.start(program)
        self.palette = self.palette_place()

    def start(self, program):
        return self.s.start(program=program)

    def palette_place(self):
        """Where the palette's client area lies, once it is up."""
        screen = Screen(self.s.display, self.scale)
        try:
            harness.wait_until(screen.palette_up, 30, "the palette over the canvas",
                               interval=0.005)
        finally:
            screen.close()
        return harness.settled_window(self.s, "^TORVELIN$")[1]

    def selection_shown(self):
        """Waits for the selection window after 保存."""
        harness.settled_window(self.s, "^選択範囲ツール")

    def at(self, twips):
        left, top, width, height = twips
        k = self.scale
        return (int(self.palette.x + (left + width / 2) / TWIPS * k),
                int(self.palette.y + (top + height / 2) / TWIPS * k))

    def click(self, name):
        self.s.click(*self.at(CONTROLS[name]))
        time.sleep(0.2)

    def set_width(self, value):
        """Drags the width bar's thumb past one end: 1 or 100."""
        left, top, width, height = WIDTH_BAR
        k = self.scale
        y = int(self.palette.y + (top + height / 2) / TWIPS * k)
        x0 = int(self.palette.x + left / TWIPS * k)
        x1 = int(self.palette.x + (left + width) / TWIPS * k)
        # The thumb sits just inside the arrow at the end of the value.
        inside, past = int(22 * k), int(60 * k)
        thumb, end = (x0 + inside, x1 + past) if value == 100 else (x1 - inside, x0 - past)
        self.s.drag([(thumb, y)] + [(thumb + (end - thumb) * k // 10, y) for k in range(1, 11)])
        time.sleep(0.2)

    def drag(self, points, press=True, release=True, watch=None):
        cmd = [self.driver, "--tool-pid", str(self.proc.pid),
               "--server-pid", str(self.s._xvfb.pid), "--rate", str(self.args.rate)]
        if press:
            cmd.append("--press")
        if release:
            cmd.append("--release")
        watch = watch or box_around(points[-1], self.s.width, self.s.height)
        cmd += ["--watch", "%d,%d,%d,%d" % watch]
        text = "".join("%d %d\n" % p for p in points)
        r = subprocess.run(cmd, env=self.s.env, input=text, capture_output=True, text=True,
                           timeout=120)
        if r.returncode != 0:
            raise RuntimeError("xtest_drag failed: " + r.stderr)
        if not self.proc.running():
            raise RuntimeError("the program ended: " + self.proc.stderr())
        time.sleep(0.3)
        result = json.loads(r.stdout)
        if self.args.shots:
            self.shot += 1
            self.s.screenshot().save(os.path.join(self.args.shots, "%dx%d-%d.png" % (
                self.s.width, self.s.height, self.shot)))
        return result

    def canvas_cases(self):
        w, h, n = self.width, self.height, self.args.moves
        stroke = wave(w, h, n)
        # The floor: the pointer moving with no button held, which every
        # tool pays before it draws anything (the toolkit's delivery).
        self.click("普通")
        out = [("moves only", self.drag(stroke, press=False, release=False))]
        for name, tool, width in (("普通 1", "普通", 1), ("多色線", "多色線", 1),
                                  ("泡2", "泡2", 1), ("普通 100", "普通", 100)):
            self.click("削除")
            if width != 1:
                self.set_width(width)
            self.click(tool)
            out.append((name, self.drag(stroke)))
        # The eraser takes back the wide stroke just drawn.
        self.click("消しゴム")
        out.append(("消しゴム", self.drag(stroke)))
        self.set_width(1)
        return out

    def selection_cases(self):
        w, h, n = self.width, self.height, self.args.moves
        self.click("保存")
        self.selection_shown()
        time.sleep(0.5)
        origin = (int(w * 0.45), int(h * 0.45))
        corner = (origin[0] + self.lifted[0], origin[1] + self.lifted[1])
        band = band_path(w, h, n, corner)
        # Press at the band's origin, then the loop; the release lifts the
        # rectangle and opens the save dialog.
        out = [("rubber band", self.drag([origin] + band[1:]))]
        time.sleep(0.5)
        grab = (origin[0] + self.lifted[0] // 4, origin[1] + self.lifted[1] // 4)
        out.append(("lifted move", self.drag(lift_path(w, h, n, grab))))
        return out


def measure(width, height, program, args):
    with harness.Session(width, height, wm=not args.no_wm, timeout=900, dpi=args.dpi) as s:
        s.set_background(s.pattern())
        bench = Bench(s, program, args)
        canvas = bench.canvas_cases() if args.cases in ("all", "canvas") else []
        selection = bench.selection_cases() if args.cases in ("all", "selection") else []
        return canvas + selection


def goal(name, width):
    """The goal column for a case: tool CPU at 4K, X server against the peer."""
    tool = "≤ %d" % TOOL_GOAL_US if width >= 3840 else "—"
    peer = PEER_SERVER_US.get(name)
    server = "≤ %.0f" % (0.2 * peer) if peer and width >= 3840 else "—"
    return tool, server


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", nargs="?", default=default_program())
    parser.add_argument("--moves", type=int, default=2000)
    parser.add_argument("--rate", type=float, default=1000)
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--shots", help="save a screenshot after each drag to this folder")
    parser.add_argument("--dpi", type=int, default=96,
                        help="the desktop's Xft.dpi (192: 200 %%, 144: 150 %%)")
    parser.add_argument("--no-wm", action="store_true", help="run without openbox")
    parser.add_argument("--cases", choices=("all", "canvas", "selection"), default="all",
                        help="only the canvas's or the selection window's cases")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    for path in (program, driver_path(program)):
        if not os.access(path, os.X_OK):
            raise SystemExit("no program at %s (build it first)" % path)
    sizes = [tuple(int(v) for v in s.lower().split("x")) for s in args.sizes.split(",")]

    load = os.getloadavg()[0]
    print("drag of %d moves at %.0f Hz through XTest, %s, Xft.dpi %d, %d cores, load %.2f"
          % (args.moves, args.rate, "no window manager" if args.no_wm else "under openbox",
             args.dpi, os.cpu_count(), load))
    print("%-10s %-12s %9s %6s %9s %6s %9s %5s" % (
        "screen", "case", "tool µs", "goal", "X µs", "goal", "last px", "late"))
    for width, height in sizes:
        for name, r in measure(width, height, program, args):
            tool_goal, server_goal = goal(name, width)
            print("%-10s %-12s %9.1f %6s %9.1f %6s %7.1f ms %5d%s" % (
                "%dx%d" % (width, height), name, r["tool_us_per_move"], tool_goal,
                r["server_us_per_move"], server_goal, r["latency_ms"], r["late"],
                "" if r["settled"] else "  (never settled)"), flush=True)


if __name__ == "__main__":
    main()
