#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What Torvelin costs while it waits: CPU and wake-ups of the idle program.

    /usr/bin/python3 bench/idle.py [path/to/torvelin] [--seconds S]
                                   [--size WxH] [--wm]

On a private Xvfb, once the canvas is up with the palette over it, the
program is left alone for S seconds (10 by default). Reported: CPU time as
a share of one core (user plus system, all threads, from /proc/<pid>/stat)
and context switches per second, voluntary ones being the wake-ups of a
thread that slept (summed over the threads, from /proc/<pid>/task/*/status),
with the threads that woke most.
"""

import argparse
import os
import time

from screen_probe import (Screen, context_switches, cpu_seconds, default_program, harness,
                          threads)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", nargs="?", default=default_program())
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--wm", action="store_true", help="run under openbox")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        raise SystemExit("no program at %s (build it first)" % program)
    width, height = (int(v) for v in args.size.lower().split("x"))

    with harness.Session(width, height, wm=args.wm, timeout=int(args.seconds) + 120) as s:
        s.set_background(s.pattern())
        screen = Screen(s.display)
        try:
            proc = s.start(program=program)
            harness.wait_until(screen.palette_up, 30, "the palette over the canvas",
                               interval=0.005)
        finally:
            screen.close()
        time.sleep(1.0)  # let start-up work finish
        pid = proc.pid
        cpu0, sw0, t0 = cpu_seconds(pid), context_switches(pid), time.monotonic()
        time.sleep(args.seconds)
        cpu1, sw1, t1 = cpu_seconds(pid), context_switches(pid), time.monotonic()
        names = threads(pid)
        if not proc.running():
            raise SystemExit("the program ended while idle: " + proc.stderr())

    span = t1 - t0
    per_thread = {tid: (sw1[tid][0] - sw0.get(tid, (0, 0))[0],
                        sw1[tid][1] - sw0.get(tid, (0, 0))[1]) for tid in sw1}
    voluntary = sum(v for v, _ in per_thread.values())
    involuntary = sum(i for _, i in per_thread.values())
    print("idle %s at %dx%d, %s, over %.1f s:" % (
        program, width, height, "under openbox" if args.wm else "no window manager", span))
    print("  CPU: %.2f %% of one core (%.3f s)" % (100 * (cpu1 - cpu0) / span, cpu1 - cpu0))
    print("  wake-ups: %.1f /s voluntary, %.1f /s involuntary, %d threads"
          % (voluntary / span, involuntary / span, len(per_thread)))
    busiest = sorted(per_thread.items(), key=lambda kv: -kv[1][0])[:3]
    for tid, (v, _) in busiest:
        print("    %-16s %.1f /s" % (names.get(tid, "?"), v / span))


if __name__ == "__main__":
    main()
