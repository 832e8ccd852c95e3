#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How long Torvelin takes to come up, next to an overlay that captures nothing,
and how much memory it then holds.

    /usr/bin/python3 bench/startup.py [path/to/torvelin ...] [--runs N] [--size WxH] [--wm]
                                      [--dpi D] [--baseline path/to/overlay_baseline]
                                      [--reference path/to/torvelin-d0a15ca]

For each screen size, on a private Xvfb with a full-screen picture as the
desktop: the time from exec to the canvas painted (the first drawing that
covers the screen, as the X server's Damage extension reports it) and to
the palette painted over it (the palette appears on the canvas timer's
first tick), medians of several runs; then the resident memory of
the idle program a second later. After each run the screen is checked once
more: the canvas covers it with the frozen desktop.

The yardstick is bench/overlay_baseline, built with the benchmarks: a Qt
program with one full-screen translucent window and nothing captured, timed
the same way (exec to its window painted), its runs taking turns with ours on
the same server. The palette's time is reported as a ratio to it, next to
the goal. Given several builds of the program (an old one and a new one),
all take turns in the same way.

The overlay stands in for a capture-free peer, and it is not a close
likeness: being translucent, it fills a screen-sized window buffer, so it
slows with the screen's size far more than the peer did. With --reference,
the peer's own figures are estimated instead, from the one run in which
they were published next to this program's: given a build of the program
as it was then, measured by turns with the others at 3840x2160, its palette
time here scales the published ones to this run, and each program's palette
time is reported as a ratio to that estimate too. (That run had openbox
managing the windows: --wm.)

The palette is watched by reading three of its pixels straight from the X
server, a few hundred microseconds per look.
"""

import argparse
import os
import statistics
import subprocess
import time

from screen_probe import (Screen, default_program, harness, kib, status)

SIZES = [(1920, 1080), (3840, 2160)]
# The palette is up within this many times the overlay's time.
GOAL_RATIO = 1.1
BASELINE_TITLE = "^overlay baseline$"

# The published run (under openbox): a capture-free peer painted its overlay in 91 ms at
# 3840x2160 and in about 86 ms at 1920x1080, while the program as it was at
# commit d0a15ca had its palette up in 137 ms at 3840x2160.
PEER_MS = {(3840, 2160): 91.0, (1920, 1080): 86.0}
REFERENCE_SIZE = (3840, 2160)
REFERENCE_MS = 137.0


def settle(screen, quiet=0.05):
    """Waits until nothing has been drawn on the screen for `quiet` seconds:
    a window manager takes a finished run's frames down a little after its
    windows are gone, and the desktop it then repaints must not count as the
    next run's drawing."""
    deadline = time.perf_counter() + 10
    last = time.perf_counter()
    while time.perf_counter() - last < quiet:
        if screen.drawn_areas():
            last = time.perf_counter()
        if time.perf_counter() > deadline:
            raise RuntimeError("the screen does not come to rest")
        time.sleep(0.002)


def one_run(session, screen, program):
    """Starts the program, waits for it to be up; returns (seconds to the
    palette, seconds to the canvas, memory fields in KiB) and stops it."""
    # The server closes a finished run's windows when it notices the
    # connection gone: wait for the screen to be bare again.
    harness.wait_until(lambda: not screen.palette_up(), 10, "the last run's palette to go")
    settle(screen)  # what the last run drew does not count
    whole = session.width * session.height * 0.9
    canvas_time = None
    start = time.perf_counter()
    proc = session.start(program=program)
    while True:
        if canvas_time is None and any(w * h >= whole for _, _, w, h in screen.drawn_areas()):
            canvas_time = time.perf_counter() - start
        if canvas_time is not None and screen.palette_up():
            break
        if not proc.running():
            raise RuntimeError("the program ended: " + proc.stderr())
        if time.perf_counter() - start > 30:
            raise RuntimeError("the program did not come up within 30 s")
        time.sleep(0.0005)
    elapsed = time.perf_counter() - start
    time.sleep(1.0)  # idle now: what it keeps
    st = status(proc.pid)
    memory = {k: kib(st[k]) for k in ("VmRSS", "RssAnon", "RssFile", "RssShmem", "VmHWM")}
    canvas = session.wait_window("^Form1", timeout=5)
    frozen = harness.same_outside(session.screenshot(), session.pattern(),
                                  [session.geometry(session.wait_window("^TORVELIN$")).frame])
    if frozen is not None or session.geometry(canvas).box != (0, 0, session.width, session.height):
        raise RuntimeError("the canvas does not show the frozen desktop (differs at %s)"
                           % (frozen,))
    proc.proc.terminate()
    proc.wait(10)
    return elapsed, canvas_time, memory


def baseline_run(session, screen, program):
    """Starts the overlay, waits for its window to be painted over the whole
    screen; returns the seconds that took and stops it."""
    settle(screen)
    whole = session.width * session.height * 0.9
    start = time.perf_counter()
    proc = session.start(program=program)
    while not any(w * h >= whole for _, _, w, h in screen.drawn_areas()):
        if not proc.running():
            raise RuntimeError("the overlay ended: " + proc.stderr())
        if time.perf_counter() - start > 30:
            raise RuntimeError("the overlay did not come up within 30 s")
        time.sleep(0.0005)
    elapsed = time.perf_counter() - start
    proc.proc.terminate()
    proc.wait(10)
    session.wait_no_window(BASELINE_TITLE)
    return elapsed


def measure(width, height, programs, baseline, runs, wm, dpi):
    """{program: (palette times, canvas times, memory)} and the overlay's
    times, each program's runs taking turns with the others' and the
    overlay's on one server."""
    with harness.Session(width, height, wm=wm, timeout=600, dpi=dpi) as session:
        session.set_background(session.pattern())
        screen = Screen(session.display, session.scale)
        screen.watch_drawing()
        results = {p: [] for p in programs}
        overlay = []
        try:
            # Taking turns, in a rotating order: a machine busy for a while
            # slows all alike.
            turn = [None] + list(programs)
            for i in range(runs):
                for p in turn[i % len(turn):] + turn[:i % len(turn)]:
                    if p is None:
                        overlay.append(baseline_run(session, screen, baseline))
                    else:
                        results[p].append(one_run(session, screen, p))
        finally:
            screen.close()
    out = {}
    for p, rs in results.items():
        memory = {k: statistics.median(r[2][k] for r in rs) for k in rs[0][2]}
        out[p] = (sorted(r[0] for r in rs), sorted(r[1] for r in rs), memory)
    return out, sorted(overlay)


def line(what, seconds):
    ms = [t * 1000 for t in seconds]
    return "%-25s median %6.1f ms  (min %.1f, max %.1f)" % (
        what, statistics.median(ms), ms[0], ms[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("programs", nargs="*", metavar="program",
                        help="one or more builds of the program, measured by turns"
                        " (by default build/torvelin)")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--size", action="append", metavar="WxH",
                        help="a screen size to measure (again for more; by default"
                        " 1920x1080 and 3840x2160)")
    parser.add_argument("--wm", action="store_true", help="run under openbox")
    parser.add_argument("--dpi", type=int, default=96,
                        help="the desktop's Xft.dpi (192: 200 %%, 144: 150 %%)")
    parser.add_argument("--baseline", help="the capture-free overlay (by default"
                        " bench/overlay_baseline next to the first program)")
    parser.add_argument("--reference", metavar="program",
                        help="a build of commit d0a15ca, for estimates of the peer's times")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.programs or [default_program()]]
    reference = os.path.abspath(args.reference) if args.reference else None
    if reference and reference not in programs:
        programs.append(reference)
    for program in programs:
        if not os.access(program, os.X_OK):
            raise SystemExit("no program at %s (build it first)" % program)
    baseline = os.path.abspath(args.baseline or os.path.join(
        os.path.dirname(programs[0]), "bench", "overlay_baseline"))
    if not os.access(baseline, os.X_OK):
        raise SystemExit("no overlay at %s (build the benchmarks first)" % baseline)

    print("start-up of %s, %d runs per size by turns with %s, %s, Xft.dpi %d" % (
        ", ".join(programs), args.runs, baseline,
        "under openbox" if args.wm else "no window manager", args.dpi))
    sizes = [tuple(int(v) for v in s.split("x")) for s in args.size] if args.size else SIZES
    if reference and REFERENCE_SIZE not in sizes:
        raise SystemExit("the reference is timed at %dx%d: measure that size too" % REFERENCE_SIZE)
    palettes = {}
    for width, height in sizes:
        results, overlay = measure(width, height, programs, baseline, args.runs, args.wm,
                                   args.dpi)
        print("%4dx%-4d  %s" % (width, height, line("overlay (no capture):", overlay)))
        for program in programs:
            times, canvas, mem = results[program]
            palettes[(width, height), program] = statistics.median(times) * 1000
            ratio = statistics.median(times) / statistics.median(overlay)
            if len(programs) > 1:
                print("           %s" % program)
            print("           %s" % line("exec to canvas painted:", canvas))
            print("           %s" % line("exec to palette painted:", times))
            print("           palette / overlay: %.2fx  (goal <= %.2fx: %s)" % (
                ratio, GOAL_RATIO, "met" if ratio <= GOAL_RATIO else "not met"))
            print("           resident when idle: %6.1f MiB  (anon %.1f, file %.1f,"
                  " shared %.1f; peak %.1f)" % (
                      mem["VmRSS"] / 1024, mem["RssAnon"] / 1024, mem["RssFile"] / 1024,
                      mem["RssShmem"] / 1024, mem["VmHWM"] / 1024))
    if reference:
        print_peer_estimates(palettes, sizes, programs, reference)


def print_peer_estimates(palettes, sizes, programs, reference):
    """Each program's palette time against the peer's, as the reference's
    palette time in this run scales the published figures."""
    scale = palettes[REFERENCE_SIZE, reference] / REFERENCE_MS
    print("peer estimates: the reference's palette took %.1f ms at %dx%d against %.0f ms"
          " published (x%.2f)" % (palettes[REFERENCE_SIZE, reference], *REFERENCE_SIZE,
                                  REFERENCE_MS, scale))
    for size in sizes:
        if size not in PEER_MS:
            continue
        peer = PEER_MS[size] * scale
        print("%4dx%-4d  peer's overlay, estimated: %6.1f ms" % (*size, peer))
        for program in programs:
            ratio = palettes[size, program] / peer
            print("           %s palette / peer: %.2fx  (goal <= %.2fx: %s)" % (
                program, ratio, GOAL_RATIO, "met" if ratio <= GOAL_RATIO else "not met"))


if __name__ == "__main__":
    try:
        main()
    except subprocess.TimeoutExpired as e:
        raise SystemExit("timed out: %s" % e)
