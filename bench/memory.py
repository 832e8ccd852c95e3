#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How much memory Torvelin holds, and in how many full-screen pictures.

    /usr/bin/python3 bench/memory.py [path/to/torvelin] [--size WxH] [--dpi D] [--no-wm]

On a private Xvfb (under openbox unless --no-wm, 3840 x 2160 by default)
the program goes through what a user does in a session: it comes up, the
save tool is visited (a rectangle dragged out, lifted and moved, the save
dialog cancelled), and a stroke is drawn on the canvas. After each step:
the resident memory (Rss), the real figure, the peak so far of each
(VmHWM, and the real one sampled every 5 ms), and every mapping that holds
a whole screen's worth of pixels, by kind: a screen capture in shared
memory (SysV or a memory file), the pages written in a writable copy of a
capture (a private mapping of its file), a window's buffer shared with the
X server (memfd), or a picture on the heap (anonymous); "rest" is what the
program holds besides them (libraries, fonts, small pictures).

"real" counts every page once. Rss counts a page of a capture's file twice
when a writable copy of the capture has read it but not written it: both
the capture's mapping and the copy's map the one page. Where no copy is
mapped, the two figures agree.
"""

import argparse
import os
import re
import threading
import time

from drag import Bench  # the same start and palette controls
from screen_probe import default_program, harness, kib, status


# The memory file a screen capture's pixels live in (platform/frozen_pixels).
CAPTURE_FILE = "/memfd:torvelin-picture"


def mappings(pid):
    """[[name, perms, inode, size, KiB resident, KiB anonymous]] of every
    mapping of the process."""
    out = []
    current = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            m = re.match(r"^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ (\S+)\s*(.*)$", line)
            if m:
                size = int(m.group(2), 16) - int(m.group(1), 16)
                current = [m.group(5).strip(), m.group(3), m.group(4), size, 0, 0]
                out.append(current)
            elif line.startswith("Rss:") and current is not None:
                current[4] = int(line.split()[1])
            elif line.startswith("Anonymous:") and current is not None:
                current[5] = int(line.split()[1])
    return out


def doubled(maps):
    """KiB that Rss counts twice. A writable copy of a capture is a private
    mapping of the capture's memory file: a page it has not written yet is
    the file's page, which the capture's own (shared) mapping holds too, and
    Rss counts it in both. Written pages are the copy's own (anonymous)."""
    shared = {inode: rss for name, perms, inode, _, rss, _ in maps
              if name.startswith(CAPTURE_FILE) and perms[3] == "s"}
    return sum(min(rss - anon, shared[inode]) for name, perms, inode, _, rss, anon in maps
               if name.startswith(CAPTURE_FILE) and perms[3] == "p" and inode in shared)


def real_kib(pid):
    """What the process really holds: Rss with every page counted once."""
    return kib(status(pid)["VmRSS"]) - doubled(mappings(pid))


def big_mappings(maps, screen_bytes):
    """[(kind, KiB resident)], one for each screen's worth of pixels resident
    in a mapping at least a screen large (at least half a screen resident)."""
    kinds = []
    for name, perms, _, size, rss, anon in maps:
        if size < screen_bytes:
            continue
        if name.startswith(CAPTURE_FILE) and perms[3] == "p":
            # Only its own pages: the rest are the capture's.
            rss = anon
        # The kernel merges neighbouring anonymous mappings, so one mapping
        # may hold several pictures side by side: each whole screen resident
        # in it counts, and a mapping at least half a screen resident counts
        # as one.
        count = max(1, int(rss * 1024 / screen_bytes + 0.25))
        if rss * 1024 < screen_bytes // 2:
            continue
        if name.startswith("/SYSV"):
            kind = "capture (SysV shm)"
        elif name.startswith(CAPTURE_FILE):
            kind = "capture (memfd)" if perms[3] == "s" else "written copy of a capture"
        elif name.startswith("/memfd:"):
            kind = "window buffer (memfd)"
        elif name == "" or name == "[heap]":
            kind = "heap picture"
        else:
            kind = name
        kinds.extend([(kind, rss // count)] * count)
    return kinds


class RealPeak:
    """The highest real figure, sampled every few milliseconds on a thread
    of its own (the kernel's VmHWM is a peak of Rss, double counts and all)."""

    def __init__(self, pid):
        self.pid = pid
        self.peak = 0
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while self.running:
            try:
                self.peak = max(self.peak, real_kib(self.pid))
            except (OSError, KeyError, IndexError):
                return
            time.sleep(0.005)

    def stop(self):
        self.running = False
        self.thread.join()


def report(stage, pid, screen_bytes, peak):
    st = status(pid)
    maps = mappings(pid)
    big = big_mappings(maps, screen_bytes)
    counts = {}
    for kind, _ in big:
        counts[kind] = counts.get(kind, 0) + 1
    real = kib(st["VmRSS"]) - doubled(maps)
    peak.peak = max(peak.peak, real)
    rest = real - sum(rss for _, rss in big)
    print("%-28s %7.1f %7.1f %7.1f %7.1f %7.1f  %2d   %s" % (
        stage, kib(st["VmRSS"]) / 1024, real / 1024, kib(st["VmHWM"]) / 1024, peak.peak / 1024,
        rest / 1024, len(big),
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
    print("%-28s %7s %7s %7s %7s %7s  %s" % ("after", "RSS MiB", "real", "peak", "real pk", "rest",
                                          "full-screen buffers"))
    with harness.Session(width, height, wm=not args.no_wm, timeout=600, dpi=args.dpi) as s:
        s.set_background(s.pattern())
        b = Bench(s, program, Args())
        pid = b.proc.pid
        peak = RealPeak(pid)
        time.sleep(1.5)
        report("shown", pid, screen_bytes, peak)

        b.click("保存")
        harness.settled_window(s, "^選択範囲ツール")
        time.sleep(0.5)
        report("save tool shown", pid, screen_bytes, peak)
        origin = (int(width * 0.45), int(height * 0.45))
        corner = (origin[0] + 256, origin[1] + 192)
        b.drag([origin] + [(origin[0] + (corner[0] - origin[0]) * k // 50,
                            origin[1] + (corner[1] - origin[1]) * k // 50) for k in range(1, 51)])
        dialog = s.geometry(s.wait_window("^ 保存"))
        report("rectangle lifted", pid, screen_bytes, peak)
        grab = (origin[0] + 64, origin[1] + 48)
        b.drag([(grab[0] + k * 4, grab[1] + k) for k in range(0, 200)], release=True)
        report("rectangle moved", pid, screen_bytes, peak)

        # キャンセル in the save dialog hides it and the selection window.
        k = s.scale
        s.click(int(dialog.x + (3105 + 1020 / 2) / 15 * k),
                int(dialog.y + (600 + 285 / 2) / 15 * k))
        s.wait_no_window("^選択範囲ツール")
        time.sleep(0.5)
        report("save tool left", pid, screen_bytes, peak)

        b.click("普通")
        b.drag([(int(width * (0.1 + 0.8 * k / 400)), int(height * 0.3)) for k in range(401)])
        time.sleep(0.5)
        report("stroke drawn (peak = run)", pid, screen_bytes, peak)
        peak.stop()


if __name__ == "__main__":
    main()
