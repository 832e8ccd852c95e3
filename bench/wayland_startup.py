#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How long Torvelin takes to come up on a Wayland compositor, and how long
each way of taking a picture of the screen takes there.

    /usr/bin/python3 bench/wayland_startup.py [path/to/build] [--runs N]

On headless sway (and KDE's kwin_wayland where installed), for each screen
size: the time from exec to the palette painted over the frozen screen
(medians of several runs; the palette is watched through grim pictures of
its area only, a few milliseconds each), and the time each screen source
takes for one picture (wlroots screen copies, the desktop portal, KWin's
screenshot interface), medians of five pictures. The same figures on X11
come from bench/startup.py.
"""

import argparse
import io
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import harness  # noqa: E402
import wayland  # noqa: E402
from screen_probe import PALETTE_ORIGIN, READY_SPOTS  # noqa: E402
from PIL import Image  # noqa: E402

SIZES = [(1920, 1080), (3840, 2160)]


def palette_area(session, x, y):
    """The palette's client area on the screen now, or None."""
    if isinstance(session, wayland.KWinSession):
        return session.screenshot().crop((x, y, x + 429, y + 40))
    raw = harness.subprocess.run(session.as_user(["grim", "-g", "%d,%d 429x40" % (x, y),
                                                  "-t", "ppm", "-"]),
                                 env=session.env, capture_output=True, timeout=10).stdout
    return Image.open(io.BytesIO(raw)).convert("RGB") if raw else None


def time_startup(session):
    x, y = PALETTE_ORIGIN
    start = time.perf_counter()
    program = session.start()
    while True:
        shot = palette_area(session, x, y)
        if shot is not None and all(shot.getpixel(spot) == colour for spot, colour in READY_SPOTS):
            break
        if time.perf_counter() - start > 20:
            raise harness.Failure("the palette did not come up: %s, %s" % (
                [shot.getpixel(spot) for spot, _ in READY_SPOTS] if shot else "no picture",
                program.stderr()[-500:]))
    took = time.perf_counter() - start
    harness._stop(program.proc)
    return took


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    harness.PROGRAM = os.path.join(build, "torvelin")
    for name in ("virtual_pointer", "show_picture", "grab_screen"):
        os.environ["TORVELIN_" + name.upper()] = os.path.join(build, "tests", name)
    sessions = [("sway", wayland.WaylandSession, ["screencopy", "portal"])]
    if not wayland.missing_programs(wayland.KWIN_NEEDED):
        sessions.append(("kwin", wayland.KWinSession, ["kwin"]))
    for compositor, kind, sources in sessions:
        for width, height in SIZES:
            options = {"portal": True} if compositor == "sway" else {}
            with kind(width, height, 1, timeout=600, **options) as s:
                s.show_picture(s.pattern())
                starts = [time_startup(s) for _ in range(args.runs)]
                print("%s %dx%d: exec to palette painted %.0f ms (median of %d)"
                      % (compositor, width, height, statistics.median(starts) * 1000, args.runs))
                for source in sources:
                    _, times = s.grab(source, 5)
                    print("%s %dx%d: %s picture %.0f ms (median of 5: %s)"
                          % (compositor, width, height, source, statistics.median(times),
                             ", ".join("%.0f" % t for t in times)))


if __name__ == "__main__":
    main()
