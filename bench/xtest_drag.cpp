// SPDX-License-Identifier: GPL-3.0-or-later
// Drives one pointer drag through the X server's XTest extension at a fixed
// rate and measures what it cost and how late the screen caught up.
//
//   xtest_drag --tool-pid P --server-pid S [--rate HZ] [--press] [--release]
//              [--watch L,T,R,B] [--settle MS]   < points
//
// The points ("x y" per line) are sent as motion events, one every 1/HZ s on
// an absolute clock (a late event is sent at once and counted). With
// --press the button goes down at the first point before the moves (and
// what the press itself costs is not counted); with
// --release it comes up once the measurement is done. After the last event
// the box given by --watch is read back from the server until it has not
// changed for --settle ms: the last change seen is the last pixel the drag
// put on screen. CPU time (utime + stime from /proc/<pid>/stat) of the tool
// and of the X server is read after the press and once the screen has
// settled; the server's share of the read-backs is measured afterwards on
// the idle screen and taken off. One line of JSON goes to stdout.
//
// xdotool sleeps between events with a resolution of about a millisecond
// and starts a new request for each; this paces 1 kHz within a few
// microseconds.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    long toolPid = 0;
    long serverPid = 0;
    double rate = 1000;
    bool press = false;
    bool release = false;
    int watch[4] = {0, 0, 64, 64};
    double settleMs = 250;
    double capMs = 3000; // a box that never settles gives up after this
};

struct Point {
    int x, y;
};

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void sleepUntil(double when)
{
    timespec t;
    t.tv_sec = time_t(when);
    t.tv_nsec = long((when - double(t.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

// User plus system CPU of the whole process, in seconds.
double cpuSeconds(long pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE *f = std::fopen(path, "r");
    if (!f)
        return -1;
    char buf[4096];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // The command may hold spaces and parentheses: fields follow the last ')'.
    const char *p = std::strrchr(buf, ')');
    if (!p)
        return -1;
    unsigned long long utime = 0, stime = 0;
    // Fields 3..13 are skipped; utime is field 14, stime 15.
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime)
        != 2)
        return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

bool parseBox(const char *s, int out[4])
{
    int l, t, r, b;
    if (std::sscanf(s, "%d,%d,%d,%d", &l, &t, &r, &b) != 4 || r <= l || b <= t)
        return false;
    out[0] = l;
    out[1] = t;
    out[2] = r - l;
    out[3] = b - t;
    return true;
}

bool parse(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--tool-pid" && more)
            o.toolPid = std::atol(argv[++i]);
        else if (a == "--server-pid" && more)
            o.serverPid = std::atol(argv[++i]);
        else if (a == "--rate" && more)
            o.rate = std::atof(argv[++i]);
        else if (a == "--press")
            o.press = true;
        else if (a == "--release")
            o.release = true;
        else if (a == "--watch" && more) {
            if (!parseBox(argv[++i], o.watch))
                return false;
        } else if (a == "--settle" && more)
            o.settleMs = std::atof(argv[++i]);
        else
            return false;
    }
    return o.toolPid > 0 && o.serverPid > 0 && o.rate > 0;
}

// One look at the watched box; the pixels go to `out`.
void grab(Display *dpy, const Options &o, std::vector<char> &out)
{
    XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), o.watch[0], o.watch[1],
                            unsigned(o.watch[2]), unsigned(o.watch[3]), AllPlanes, ZPixmap);
    if (!img) {
        out.clear();
        return;
    }
    out.assign(img->data, img->data + size_t(img->bytes_per_line) * size_t(img->height));
    XDestroyImage(img);
}

constexpr double kProbeGap = 0.0005; // between two looks at the box
constexpr useconds_t kPressSettle = 200000;

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: xtest_drag --tool-pid P --server-pid S [--rate HZ] "
                             "[--press] [--release] [--watch L,T,R,B] [--settle MS] < points\n");
        return 2;
    }
    std::vector<Point> points;
    for (Point p; std::scanf("%d %d", &p.x, &p.y) == 2;)
        points.push_back(p);
    if (points.size() < 2) {
        std::fprintf(stderr, "xtest_drag: at least two points are needed\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    int ev, er, major, minor;
    if (!dpy || !XTestQueryExtension(dpy, &ev, &er, &major, &minor)) {
        std::fprintf(stderr, "xtest_drag: no display with XTest\n");
        return 1;
    }
    // The pointer goes to the first point and the program has a moment to
    // take it in before anything is counted.
    XTestFakeMotionEvent(dpy, -1, points[0].x, points[0].y, CurrentTime);
    XSync(dpy, False);
    usleep(100000);

    // What a press costs (a window activated, a tool starting) is once per
    // drag, not per move: it is left out.
    if (o.press) {
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XSync(dpy, False);
        usleep(kPressSettle);
    }
    const double tool0 = cpuSeconds(o.toolPid), server0 = cpuSeconds(o.serverPid);
    const double period = 1.0 / o.rate;
    const double start = now() + period;
    int late = 0;
    std::vector<char> reference;
    for (size_t i = 1; i < points.size(); ++i) {
        const double due = start + double(i - 1) * period;
        if (now() > due + period / 2)
            ++late;
        sleepUntil(due);
        XTestFakeMotionEvent(dpy, -1, points[i].x, points[i].y, CurrentTime);
        XFlush(dpy);
    }
    const double lastEvent = now();
    // The first look is answered after the server has queued the last
    // move: what the program puts there from now on came later.
    grab(dpy, o, reference);
    const double sent = lastEvent - start;
    double lastChange = lastEvent;
    int probes = 1;
    std::vector<char> look;
    while (now() - lastChange < o.settleMs * 1e-3 && now() - lastEvent < o.capMs * 1e-3) {
        usleep(useconds_t(kProbeGap * 1e6));
        grab(dpy, o, look);
        ++probes;
        if (look != reference) {
            lastChange = now();
            reference.swap(look);
        }
    }
    const bool settled = now() - lastEvent < o.capMs * 1e-3;
    const double tool1 = cpuSeconds(o.toolPid), server1 = cpuSeconds(o.serverPid);
    // The same looks at the idle screen: the server's share of the probing.
    const double probe0 = cpuSeconds(o.serverPid);
    for (int i = 0; i < probes; ++i) {
        usleep(useconds_t(kProbeGap * 1e6));
        grab(dpy, o, look);
    }
    const double probeCost = cpuSeconds(o.serverPid) - probe0;
    if (o.release) {
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XSync(dpy, False);
    }
    XCloseDisplay(dpy);

    const double moves = double(points.size() - 1);
    std::printf("{\"moves\": %.0f, \"sent_s\": %.4f, \"late\": %d, \"tool_cpu_s\": %.4f, "
                "\"server_cpu_s\": %.4f, \"probe_cpu_s\": %.4f, \"probes\": %d, "
                "\"latency_ms\": %.2f, \"settled\": %s, \"tool_us_per_move\": %.1f, "
                "\"server_us_per_move\": %.1f}\n",
                moves, sent, late, tool1 - tool0, server1 - server0, probeCost, probes,
                (lastChange - lastEvent) * 1e3, settled ? "true" : "false",
                (tool1 - tool0) / moves * 1e6,
                std::max(0.0, server1 - server0 - probeCost) / moves * 1e6);
    return 0;
}
