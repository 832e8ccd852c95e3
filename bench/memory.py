#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How much memory Torvelin holds, and in how many full-screen pictures.

    /usr/bin/python3 bench/memory.py [path/to/torvelin] [--size WxH] [--dpi D] [--no-wm]

On a private Xvfb (under openbox unless --no-wm, 3840 x 2160 by default)
the program goes through what a user does in a session: it comes up, the
save tool is visited (a rectangle dragged out, lifted and moved, the save
dialog cancelled), and a stroke is drawn on the canvas. After each step:
the resident memory, the peak so far (VmHWM), and every mapping that holds
a whole screen's worth of pixels, by kind: a screen capture in shared
memory (SysV), a window's buffer shared with the X server (memfd), or a
picture on the heap (anonymous); "rest" is what the program holds
besides them (libraries, fonts, small pictures).
"""

import argparse
import os
import re
import time

from drag import Bench  # the same start and palette controls
from screen_probe import default_program, harness, kib, status


def big_mappings(pid, screen_bytes):
    """[(kind, KiB resident)], one for each screen's worth of pixels resident
    in a mapping at least a screen large (at least half a screen resident)."""
    out = []
    current = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            m = re.match(r"^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$", line)
            if m:
                size = int(m.group(2), 16) - int(m.group(1), 16)
                current = [m.group(3).strip(), size, 0]
                if size >= screen_bytes:
                    out.append(current)
            elif line.startswith("Rss:") and current is not None:
                current[2] = int(line.split()[1])
    kinds = []
    for name, size, rss in out:
        # The kernel merges neighbouring anonymous mappings, so one mapping
        # may hold several pictures side by side: each whole screen resident
        # in it counts, and a mapping at least half a screen resident counts
        # as one.
        count = max(1, int(rss * 1024 / screen_bytes + 0.25))
        if rss * 1024 < screen_bytes // 2:
            continue
        if name.startswith("/SYSV"):
            kind = "capture (SysV shm)"
        elif name.startswith("/memfd:"):
            kind = "window buffer (memfd)"
        elif name == "" or name == "[heap]":
            kind = "heap picture"
        else:
            kind = name
        kinds.extend([(kind, rss // count)] * count)
    return kinds


def report(stage, pid, screen_bytes):
    st = status(pid)
    maps = big_mappings(pid, screen_bytes)
    counts = {}
    for kind, _ in maps:
        counts[kind] = counts.get(kind, 0) + 1
    rest = kib(st["VmRSS"]) - sum(rss for _, rss in maps)
    print("%-28s %7.1f %7.1f %7.1f  %2d   %s" % (
        stage, kib(st["VmRSS"]) / 1024, kib(st["VmHWM"]) / 1024, rest / 1024, len(maps),
        ", ".join("%d %s" % (n, k) for k, n in sorted(counts.items())) or "-"), flush=True)


class Args:
    rate = 1000
    moves = 400
    shots = None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", nargs="?", default=default_program())
    parser.add_argument("--size", default="3840x2160")
    parser.add_argument("--dpi", type=int, default=96,
                        help="the desktop's Xft.dpi (192: 200 %%, 144: 150 %%)")
    parser.add_argument("--no-wm", action="store_true", help="run without openbox")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    width, height = (int(v) for v in args.size.lower().split("x"))
    screen_bytes = width * height * 4

    print("memory of %s at %dx%d, Xft.dpi %d, %s" % (
        program, width, height, args.dpi, "no window manager" if args.no_wm else "under openbox"))
    print("%-28s %7s %7s %7s  %s" % ("after", "RSS MiB", "peak", "rest", "full-screen buffers"))
    with harness.Session(width, height, wm=not args.no_wm, timeout=600, dpi=args.dpi) as s:
        s.set_background(s.pattern())
        b = Bench(s, program, Args())
        pid = b.proc.pid
        time.sleep(1.5)
        report("shown", pid, screen_bytes)

        b.click("保存")
        harness.settled_window(s, "^選択範囲ツール")
        time.sleep(0.5)
        report("save tool shown", pid, screen_bytes)
        origin = (int(width * 0.45), int(height * 0.45))
        corner = (origin[0] + 256, origin[1] + 192)
        b.drag([origin] + [(origin[0] + (corner[0] - origin[0]) * k // 50,
                            origin[1] + (corner[1] - origin[1]) * k // 50) for k in range(1, 51)])
        dialog = s.geometry(s.wait_window("^ 保存"))
        report("rectangle lifted", pid, screen_bytes)
        grab = (origin[0] + 64, origin[1] + 48)
        b.drag([(grab[0] + k * 4, grab[1] + k) for k in range(0, 200)], release=True)
        report("rectangle moved", pid, screen_bytes)

        # キャンセル in the save dialog hides it and the selection window.
        k = s.scale
        s.click(int(dialog.x + (3105 + 1020 / 2) / 15 * k),
                int(dialog.y + (600 + 285 / 2) / 15 * k))
        s.wait_no_window("^選択範囲ツール")
        time.sleep(0.5)
        report("save tool left", pid, screen_bytes)

        b.click("普通")
        b.drag([(int(width * (0.1 + 0.8 * k / 400)), int(height * 0.3)) for k in range(401)])
        time.sleep(0.5)
        report("stroke drawn (peak = run)", pid, screen_bytes)


if __name__ == "__main__":
    main()
