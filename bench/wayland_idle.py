#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What Torvelin costs on a Wayland compositor while it waits with the save
dialog open, its path box blinking its caret.

    /usr/bin/python3 bench/wayland_idle.py [path/to/torvelin ...] [--seconds S]
                                           [--sizes 1920x1080,3840x2160] [--scales 1,2]
                                           [--rounds N]

On headless sway, the save tool's selection window takes a dragged
rectangle, the save dialog opens and its path box takes the focus; then
the program is left alone for S seconds (10). Reported per program, size
and scale: the program's time on the CPU as a share of one core (from
/proc/<pid>/task/*/schedstat, in nanoseconds), its wake-ups per second
(voluntary context switches, all threads) and the compositor's CPU share.
Several programs alternate round by round, so that they share the
machine's load.
"""

import argparse
import os
import time

from screen_probe import context_switches  # also puts tests/e2e on the path
import wayland

import test_wayland as tw  # the save dialog, opened as the tests open it


def voluntary(pid):
    return sum(v for v, _ in context_switches(pid).values())


def measure(program, width, height, scale, seconds):
    with wayland.WaylandSession(width, height, scale, timeout=int(seconds) + 150) as s:
        proc = tw.open_save_dialog(s, program)
        time.sleep(1.0)
        pid, comp = proc.pid, s.compositor_pid
        n0, v0, c0 = tw.cpu_ns(pid), voluntary(pid), tw.cpu_ns(comp)
        t0 = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - t0
        n1, v1, c1 = tw.cpu_ns(pid), voluntary(pid), tw.cpu_ns(comp)
        return ((n1 - n0) / 1e9 / elapsed * 100, (v1 - v0) / elapsed,
                (c1 - c0) / 1e9 / elapsed * 100)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("programs", nargs="*")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--scales", default="1,2")
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()
    build = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build")
    for name in ("virtual_pointer", "show_picture", "grab_screen"):
        os.environ.setdefault("TORVELIN_" + name.upper(), os.path.join(build, "tests", name))
    programs = [os.path.abspath(p) for p in args.programs] or [
        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "torvelin")]
    cases = []
    for size in args.sizes.split(","):
        w, h = (int(v) for v in size.lower().split("x"))
        for scale in (int(k) for k in args.scales.split(",")):
            if w // scale >= 800:
                cases.append((w, h, scale))
    print("%-12s %5s  %-40s %8s %10s %10s" % ("size", "scale", "program", "CPU %", "wakeups/s",
                                              "sway CPU %"))
    for r in range(args.rounds):
        for w, h, scale in cases:
            for program in programs:
                cpu, wake, comp = measure(program, w, h, scale, args.seconds)
                print("%-12s %5d  %-40s %8.3f %10.1f %10.3f" % (
                    "%dx%d" % (w, h), scale, program[-40:], cpu, wake, comp), flush=True)


if __name__ == "__main__":
    main()
