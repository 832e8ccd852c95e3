// SPDX-License-Identifier: GPL-3.0-or-later
#include "storm/storm.h"

#include "app/forms.h"
#include "app/startup.h"
#include "canvas/form1.h"
#include "palette/form2.h"
#include "selection/form1a.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace storm {

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

namespace {

// What the event loop does between ticks: repaints and deferred work.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

void holdBubbles(long tick)
{
    Form1 &canvas = app::form1();
    if (tick == 0) {
        app::form2().Option7->click();
        canvas.Form_MouseDown(1, 0, 3000, 2000);
    }
    canvas.Timer2->tick();
}

void holdSpray(long tick)
{
    Form1 &canvas = app::form1();
    if (tick == 0) {
        app::form2().Option5->click();
        canvas.Form_MouseDown(1, 0, 1500, 900);
    }
    if (tick % 100 == 0)
        canvas.Form_MouseMove(1, 0, float(150 + tick / 100 % 1500), float(150 + tick / 50 % 1500));
    canvas.Timer3->tick();
}

// One visit of the save tool: a fresh capture, a rectangle dragged out and
// lifted, and the plain pen chosen again, which hides the selection window.
void visitSaveTool(long visit)
{
    Form2 &palette = app::form2();
    Form1A &selection = app::form1A();
    palette.Option13->click();
    const float x = float(5 + visit % 40), y = float(5 + visit % 30);
    selection.picView_MouseDown(1, 0, x, y);
    selection.picView_MouseMove(1, 0, x + 20, y + 15);
    selection.picView_MouseUp(1, 0, x + 20, y + 15);
    palette.Option1->click();
    palette.Timer1->tick();
}

} // namespace

int runSoak(const Options &options, Sandbox &)
{
    app::startUp();
    settle();
    void (*step)(long) = options.soak == "bubbles" ? holdBubbles
                         : options.soak == "spray" ? holdSpray
                                                   : visitSaveTool;
    const long start = residentKiB();
    std::printf("soak %s: resident %ld KiB at the start\n", options.soak.c_str(), start);
    long warm = start;
    const long warmUp = options.ticks / 10;
    for (long i = 0; i < options.ticks; ++i) {
        step(i);
        if (i % 64 == 0)
            settle();
        if (i + 1 == warmUp) {
            warm = residentKiB();
            std::printf("soak %s: resident %ld KiB after %ld warm-up ticks\n",
                        options.soak.c_str(), warm, warmUp);
        }
    }
    settle();
    const long end = residentKiB();
    std::printf("soak %s: resident %ld KiB at the end of %ld ticks (%+ld KiB since warm-up)\n",
                options.soak.c_str(), end, options.ticks, end - warm);
    std::fflush(stdout);
    app::End();
    app::destroyAll();
    settle();
    // A leak of even a few bytes a tick would show here; the allocator's own
    // slack and Qt's caches stay well below this.
    const long allowedKiB = 4096;
    if (end - warm > allowedKiB) {
        std::fprintf(stderr, "soak %s: FAILED: memory grew by %ld KiB after warm-up\n",
                     options.soak.c_str(), end - warm);
        return 1;
    }
    return 0;
}

} // namespace storm
