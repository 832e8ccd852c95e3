#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How long Torvelin takes to come up, and how much memory it then holds.

    /usr/bin/python3 bench/startup.py [path/to/torvelin] [--runs N] [--wm] [--dpi D]

For each screen size, on a private Xvfb with a full-screen picture as the
desktop: the time from exec to the canvas painted (the first drawing that
covers the screen, as the X server's Damage extension reports it) and to
the palette painted over it (the palette appears on the canvas timer's
first tick), medians of several runs; then the resident memory of
the idle program a second later. After each run the screen is checked once
more: the canvas covers it with the frozen desktop.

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


def one_run(session, screen, program):
    """Starts the program, waits for it to be up; returns (seconds to the
    palette, seconds to the canvas, memory fields in KiB) and stops it."""
    # The server closes a finished run's windows when it notices the
    # connection gone: wait for the screen to be bare again.
    harness.wait_until(lambda: not screen.palette_up(), 10, "the last run's palette to go")
    screen.drawn_areas()  # what the last run drew does not count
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


def measure(width, height, program, runs, wm, dpi):
    with harness.Session(width, height, wm=wm, timeout=600, dpi=dpi) as session:
        session.set_background(session.pattern())
        screen = Screen(session.display, session.scale)
        screen.watch_drawing()
        try:
            results = [one_run(session, screen, program) for _ in range(runs)]
        finally:
            screen.close()
    times = sorted(r[0] for r in results)
    canvas = sorted(r[1] for r in results)
    memory = {k: statistics.median(r[2][k] for r in results) for k in results[0][2]}
    return times, canvas, memory


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", nargs="?", default=default_program())
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--wm", action="store_true", help="run under openbox")
    parser.add_argument("--dpi", type=int, default=96,
                        help="the desktop's Xft.dpi (192: 200 %%, 144: 150 %%)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        raise SystemExit("no program at %s (build it first)" % program)

    print("start-up of %s, %d runs per size, %s, Xft.dpi %d" % (
        program, args.runs, "under openbox" if args.wm else "no window manager", args.dpi))
    for width, height in SIZES:
        times, canvas, mem = measure(width, height, program, args.runs, args.wm, args.dpi)
        ms = [t * 1000 for t in times]
        cms = [t * 1000 for t in canvas]
        print("%4dx%-4d  exec to canvas painted:  median %6.1f ms  (min %.1f, max %.1f)"
              % (width, height, statistics.median(cms), cms[0], cms[-1]))
        print("           exec to palette painted: median %6.1f ms  (min %.1f, max %.1f)"
              % (statistics.median(ms), ms[0], ms[-1]))
        print("           resident when idle: %6.1f MiB  (anon %.1f, file %.1f, shared %.1f;"
              " peak %.1f)" % (mem["VmRSS"] / 1024, mem["RssAnon"] / 1024,
                              mem["RssFile"] / 1024, mem["RssShmem"] / 1024,
                              mem["VmHWM"] / 1024))


if __name__ == "__main__":
    try:
        main()
    except subprocess.TimeoutExpired as e:
        raise SystemExit("timed out: %s" % e)
