#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a drag costs on a Wayland compositor, beside the same drag on X11.

    /usr/bin/python3 bench/wayland_drag.py [path/to/build] [--moves N] [--rate HZ]
                                           [--sizes 1920x1080,3840x2160] [--scale K]
                                           [--no-x11] [--kwin] [--protocol]

The cases of bench/drag.py (the pointer moving without a button, the pens,
the eraser, the selection window's rubber band and lifted rectangle), each
one drag of N pointer moves (2000) at HZ (1000), on headless sway (and with
--kwin on KDE's compositor too) through the tests' pointer helper, which
paces the moves on its own clock. Reported
per move: CPU time of the program and of the compositor (utime + stime from
/proc, from the first move until neither has used any CPU for a while), and
how long after the last move that was; then the program's share split
into its main thread and the toolkit's own threads (time on the CPU from
/proc/<pid>/task/*/schedstat, in nanoseconds, so a few microseconds show),
and how often per move the main thread was switched in. Then, unless
--no-x11, the same cases through bench/drag.py on Xvfb in the same run, for
the X11 figures beside them (there the "last px" time is read back from the
screen). --scale sets sway's output scale (and the X11 desktop's dpi to
match).

With --protocol the program runs with WAYLAND_DEBUG=client and each case
lists the Wayland messages per move, by interface and name, that it sent
(->) and received: what a move costs on the connection. The CPU figures of
such a run count the logging too.
"""

import argparse
import os
import re
import sys
import time

from screen_probe import PALETTE_ORIGIN, cpu_seconds, harness  # also puts tests/e2e on the path
import drag
import wayland

HERE = os.path.dirname(os.path.abspath(__file__))

# A drag has ended for the CPU counters when neither process has used any
# CPU for this long (the counters move in clock ticks of 10 ms).
QUIET_S = 0.3
QUIET_CAP_S = 5.0


class Place:
    def __init__(self, x, y):
        self.x, self.y = x, y


def thread_ns(pid):
    """{thread id: (ns on the CPU, times switched in)} of the process's
    threads, from the scheduler's own counters."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                on_cpu, _, slices = f.read().split()
        except (FileNotFoundError, ProcessLookupError):
            continue  # the thread just ended
        out[int(tid)] = (int(on_cpu), int(slices))
    return out


def thread_split(pid, before, after, moves):
    """µs per move of the main thread and of all the others, and the main
    thread's switches in per move, between two thread_ns() readings."""
    def spent(tid):
        b = before.get(tid, (0, 0))
        a = after[tid]
        return a[0] - b[0], a[1] - b[1]
    main_ns, main_in = spent(pid) if pid in after else (0, 0)
    others = sum(spent(t)[0] for t in after if t != pid)
    return main_ns / moves / 1e3, others / moves / 1e3, main_in / moves


def messages(text):
    """{(direction, interface.message): count} of a WAYLAND_DEBUG log."""
    out = {}
    for line in text.splitlines():
        m = re.match(r"\[[ \d.]+\]\s+(-> )?\s*(\w+)@\d+\.(\w+)\(", line)
        if m:
            key = ("->" if m.group(1) else "<-", m.group(2) + "." + m.group(3))
            out[key] = out.get(key, 0) + 1
    return out


def quiet_after(pids, since):
    """Waits until the processes' CPU counters stop moving; returns their
    counters then and the time of their last change."""
    last = [cpu_seconds(p) for p in pids]
    changed = since
    while time.monotonic() - changed < QUIET_S and time.monotonic() - since < QUIET_CAP_S:
        time.sleep(0.005)
        now = [cpu_seconds(p) for p in pids]
        if now != last:
            changed, last = time.monotonic(), now
    return last, changed


class WaylandBench(drag.Bench):
    """bench/drag.py's cases with the compositor's virtual pointer; the
    palette lies inside the program's full-screen host at its place."""

    def __init__(self, session, program, args):
        super().__init__(session, program, args)
        # The compositor's pointer moves in logical pixels of the layout;
        # the lifted rectangle keeps its size in device pixels.
        k = session.scale
        self.scale = 1
        self.width, self.height = session.logical_size
        self.lifted = (drag.LIFTED[0] // k, drag.LIFTED[1] // k)

    def start(self, program):
        env = {"WAYLAND_DEBUG": "client"} if self.args.protocol else None
        return self.s.start(program=program, env=env)

    def log_size(self):
        return os.path.getsize(self.proc._err)

    def palette_place(self):
        k = self.s.scale  # screenshots are in device pixels
        wait = lambda: self.s.screenshot().getpixel(  # noqa: E731
            ((PALETTE_ORIGIN[0] + 1) * k, (PALETTE_ORIGIN[1] + 38) * k)) == (255, 224, 192)
        wayland.wait_until(wait, 30, "the palette over the canvas")
        return Place(*PALETTE_ORIGIN)

    def selection_shown(self):
        # The selection window is a layer inside the host: the fresh capture
        # takes a moment, with nothing of it to ask the compositor about.
        time.sleep(1.0)

    def drag(self, points, press=True, release=True, watch=None):
        s = self.s
        s.move(*points[0])
        time.sleep(0.1)
        if press:
            s._pointer_command("down 1")
            time.sleep(0.2)
        pids = (self.proc.pid, s.compositor_pid)
        before = [cpu_seconds(p) for p in pids]
        threads_before = thread_ns(self.proc.pid)
        log_from = self.log_size()
        late, _ = s.paced_moves(points[1:], self.args.rate)
        last_move = time.monotonic()
        after, changed = quiet_after(pids, last_move)
        threads_after = thread_ns(self.proc.pid)
        log_to = self.log_size()
        if release:
            s._pointer_command("up 1")
        if not self.proc.running():
            raise RuntimeError("the program ended: " + self.proc.stderr())
        time.sleep(0.3)
        moves = len(points) - 1
        main_us, others_us, switches = thread_split(self.proc.pid, threads_before,
                                                    threads_after, moves)
        sent = {}
        if self.args.protocol:
            with open(self.proc._err, "rb") as f:
                f.seek(log_from)
                sent = messages(f.read(log_to - log_from).decode(errors="replace"))
        return {"tool_us_per_move": (after[0] - before[0]) / moves * 1e6,
                "main_us_per_move": main_us, "others_us_per_move": others_us,
                "main_switches_per_move": switches, "messages": sent, "moves": moves,
                "server_us_per_move": (after[1] - before[1]) / moves * 1e6,
                "latency_ms": max(0.0, changed - last_move) * 1e3, "late": late,
                "settled": time.monotonic() - last_move < QUIET_CAP_S + 1}


COMPOSITORS = {"sway": wayland.WaylandSession, "kwin": wayland.KWinSession}


def measure(width, height, program, args, compositor="sway"):
    with COMPOSITORS[compositor](width, height, args.scale, timeout=900) as s:
        s.show_picture(s.pattern())
        bench = WaylandBench(s, program, args)
        return bench.canvas_cases() + bench.selection_cases()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--moves", type=int, default=2000)
    parser.add_argument("--rate", type=float, default=1000)
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--scale", type=int, default=1, help="the output scale (1, 2)")
    parser.add_argument("--no-x11", action="store_true", help="leave out the X11 figures")
    parser.add_argument("--protocol", action="store_true",
                        help="list the Wayland messages per move (WAYLAND_DEBUG=client)")
    parser.add_argument("--kwin", action="store_true",
                        help="also on KDE's kwin_wayland --virtual, where installed")
    args = parser.parse_args()
    args.shots, args.dpi, args.no_wm, args.cases = None, 96 * args.scale, False, "all"
    build = os.path.abspath(args.build)
    program = os.path.join(build, "torvelin")
    for name in ("virtual_pointer", "show_picture", "grab_screen"):
        os.environ["TORVELIN_" + name.upper()] = os.path.join(build, "tests", name)
    sizes = [tuple(int(v) for v in s.lower().split("x")) for s in args.sizes.split(",")]

    print("drag of %d moves at %.0f Hz, scale %d, %d cores, load %.2f; per move: the "
          "program's CPU (its main thread, the toolkit's threads, the main thread's "
          "switches in) and the display server's (sway on Wayland, Xvfb on X11)"
          % (args.moves, args.rate, args.scale, os.cpu_count(), os.getloadavg()[0]))
    compositors = ["sway"]
    if args.kwin and not wayland.missing_programs(wayland.KWIN_NEEDED):
        compositors.append("kwin")
    print("%-10s %-6s %-12s %11s %7s %7s %5s %11s %10s %10s %6s" % (
        "screen", "on", "case", "Wayland µs", "main", "Qt thr", "in", "server µs", "X11 µs",
        "Xvfb µs", "late"))
    for width, height in sizes:
        ours = [(c, measure(width, height, program, args, c)) for c in compositors]
        x11 = {} if args.no_x11 else dict(drag.measure(width, height, program, args))
        for compositor, cases in ours:
            for name, r in cases:
                x = x11.get(name)
                print("%-10s %-6s %-12s %11.1f %7.1f %7.1f %5.2f %11.1f %10s %10s %6d%s" % (
                    "%dx%d" % (width, height), compositor, name, r["tool_us_per_move"],
                    r["main_us_per_move"], r["others_us_per_move"],
                    r["main_switches_per_move"], r["server_us_per_move"],
                    "%.1f" % x["tool_us_per_move"] if x else "—",
                    "%.1f" % x["server_us_per_move"] if x else "—", r["late"],
                    "" if r["settled"] else "  (never quiet)"), flush=True)
                for (direction, message), count in sorted(
                        r["messages"].items(), key=lambda item: -item[1]):
                    print("%36s %-2s %-40s %8.3f per move" % (
                        "", direction, message, count / r["moves"]))


if __name__ == "__main__":
    main()
