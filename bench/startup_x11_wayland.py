#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How much longer Torvelin takes to come up on sway than on X11, both
measured in the same run.

    /usr/bin/python3 bench/startup_x11_wayland.py [path/to/torvelin ...] [--runs N]
                                                  [--size WxH] [--build path/to/build]

For each screen size, a private Xvfb (no window manager) and a headless
sway, each showing a full-screen picture, run side by side; the runs take
turns between the two desktops (and between the builds given, an old one
and a new one), so that a machine busy for a while slows all alike. Each
run times exec to the palette painted over the frozen screen: on X11 as
bench/startup.py does (three of its pixels read straight from the server,
a few hundred microseconds per look), on sway as bench/wayland_startup.py
does (grim pictures of the palette's area, a few milliseconds each, taken
as the compositor draws its frames). Reported: the medians, and the ratio
sway / X11 of each build next to the goal.
"""

import argparse
import os
import shutil
import statistics
import sys
import time

from screen_probe import PALETTE_ORIGIN, READY_SPOTS, Screen, default_program, harness
import startup
import wayland  # noqa: E402  (the e2e helpers, on the path through screen_probe)
from wayland_startup import palette_area

SIZES = [(1920, 1080), (3840, 2160)]
# sway's palette is up within this many times X11's.
GOAL_RATIO = 1.5
# Give up on a run that has not shown the palette by then.
RUN_LIMIT_S = 30


def wayland_run(session, program):
    """Starts `program` (a copy the session's user can run) on sway and
    returns the seconds to its palette painted; stops it."""
    x, y = PALETTE_ORIGIN
    start = time.perf_counter()
    proc = session.start(program=program, copy=False)
    while True:
        shot = palette_area(session, x, y)
        if shot is not None and all(shot.getpixel(spot) == colour for spot, colour in READY_SPOTS):
            break
        if not proc.running():
            raise RuntimeError("the program ended: " + proc.stderr()[-500:])
        if time.perf_counter() - start > RUN_LIMIT_S:
            raise RuntimeError("the palette did not come up on sway: " + proc.stderr()[-500:])
    took = time.perf_counter() - start
    harness._stop(proc.proc)
    return took


def user_copies(session, programs):
    """Each build copied into the sway session's folder: the build tree may
    be out of the session user's reach."""
    copies = {}
    for i, program in enumerate(programs):
        copy = session.path("torvelin-%d" % i)
        shutil.copy(program, copy)
        os.chmod(copy, 0o755)
        copies[program] = copy
    return copies


def measure(width, height, programs, runs):
    """{(desktop, program): sorted seconds to the palette}."""
    times = {(d, p): [] for d in ("x11", "sway") for p in programs}
    with harness.Session(width, height, timeout=1200) as x11, \
            wayland.WaylandSession(width, height, 1, timeout=1200) as sway:
        x11.set_background(x11.pattern())
        sway.show_picture(sway.pattern())
        copies = user_copies(sway, programs)
        screen = Screen(x11.display, x11.scale)
        screen.watch_drawing()
        try:
            turn = [(d, p) for p in programs for d in ("x11", "sway")]
            for i in range(runs):
                for desktop, program in turn[i % len(turn):] + turn[:i % len(turn)]:
                    if desktop == "x11":
                        took = startup.one_run(x11, screen, program)[0]
                    else:
                        took = wayland_run(sway, copies[program])
                    times[desktop, program].append(took)
        finally:
            screen.close()
    return {k: sorted(v) for k, v in times.items()}


def line(what, seconds):
    ms = [t * 1000 for t in seconds]
    return "%-27s median %6.1f ms  (min %.1f, max %.1f)" % (
        what, statistics.median(ms), ms[0], ms[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("programs", nargs="*", metavar="program",
                        help="one or more builds of the program, measured by turns"
                        " (by default build/torvelin)")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--size", action="append", metavar="WxH",
                        help="a screen size to measure (again for more; by default"
                        " 1920x1080 and 3840x2160)")
    parser.add_argument("--build", default=os.path.join(os.path.dirname(default_program())),
                        help="the build tree with the test helpers (by default build/)")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.programs or [default_program()]]
    for program in programs:
        if not os.access(program, os.X_OK):
            raise SystemExit("no program at %s (build it first)" % program)
    build = os.path.abspath(args.build)
    for name in ("virtual_pointer", "show_picture"):
        os.environ.setdefault("TORVELIN_" + name.upper(), os.path.join(build, "tests", name))
    harness.PROGRAM = programs[0]
    sizes = [tuple(int(v) for v in s.split("x")) for s in args.size] if args.size else SIZES
    print("start-up, exec to palette painted, X11 (Xvfb) and sway by turns, %d runs each"
          % args.runs)
    for width, height in sizes:
        times = measure(width, height, programs, args.runs)
        print("%dx%d" % (width, height))
        for program in programs:
            x11, sway = times["x11", program], times["sway", program]
            ratio = statistics.median(sway) / statistics.median(x11)
            if len(programs) > 1:
                print("  %s" % program)
            print("    %s" % line("X11:", x11))
            print("    %s" % line("sway:", sway))
            print("    sway / X11: %.2fx  (goal <= %.2fx: %s)" % (
                ratio, GOAL_RATIO, "met" if ratio <= GOAL_RATIO else "not met"))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
