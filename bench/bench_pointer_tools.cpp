// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one pointer move on a 4K canvas, per tool and width, against a
// naive canvas that repaints the whole window for every move; the area each
// move schedules for repaint; and how often the bubble and spray timers tick
// while their effect is held.

#include "app/forms.h"
#include "app/startup.h"
#include "canvas/form1.h"
#include "palette/form2.h"
#include "pictures.h"
#include "platform/display/screen_capture.h"
#include "platform/runtime/random.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using bench::kH;
using bench::kW;

// A fresh program whose canvas covers a 3840 x 2160 screen showing a
// frozen desktop, persistent mode still on.
Form1 &freshCanvas()
{
    static const QImage desktop = bench::picture4k();
    app::destroyAll();
    platform::setScreenGrabber([] { return desktop; });
    app::startUp();
    QCoreApplication::processEvents();
    Form1 &canvas = app::form1();
    canvas.setGeometry(0, 0, kW, kH);
    canvas.setAutoRedraw(true);
    canvas.BitBlt(desktop, 0, 0);
    QCoreApplication::processEvents();
    platform::Random::seed(1);
    return canvas;
}

// The pointer's path: short steps, as a real mouse reports them, sweeping
// across the screen; each sweep lies a little lower, so that strokes land
// on pixels not drawn yet (drawing over a stroke of the same colour would
// change, and cost, nothing).
QPointF pathPoint(std::int64_t i)
{
    const double t = double(i % 4000);
    const double sweep = double((i / 4000) % 100);
    return {200 + t * 0.85, 900 + 400 * std::sin(t / 90.0) + 7 * sweep};
}

// Times left-button moves along the path, each with the repaint it
// schedules, and reports the area scheduled per move. The button is down.
void timeMoves(benchmark::State &state, Form1 &canvas)
{
    const double tpp = platform::Surface::twipsPerPixel();
    QCoreApplication::processEvents();
    std::int64_t i = 1;
    double area = 0;
    for (auto _ : state) {
        const QPointF p = pathPoint(i++);
        canvas.clearPendingRepaint();
        canvas.Form_MouseMove(1, 0, float(p.x() * tpp), float(p.y() * tpp));
        for (const QRect &r : canvas.pendingRepaint())
            area += double(r.width()) * r.height();
        QCoreApplication::processEvents(); // the scheduled repaint
    }
    canvas.Form_MouseUp(1, 0, 0, 0);
    state.counters["repaint_px_per_move"] = area / double(state.iterations());
}

void runMoves(benchmark::State &state, platform::OptionButton *Form2::*tool)
{
    Form1 &canvas = freshCanvas();
    (app::form2().*tool)->setValue(true);
    app::form2().HScroll1->setValue(int(state.range(0)));
    const double tpp = platform::Surface::twipsPerPixel();
    canvas.Form_MouseDown(1, 0, float(pathPoint(0).x() * tpp), float(pathPoint(0).y() * tpp));
    timeMoves(state, canvas);
    state.counters["canvas_px"] = double(kW) * kH;
}

void BM_MovePlain(benchmark::State &s) { runMoves(s, &Form2::Option1); }
void BM_MoveMulticolour(benchmark::State &s) { runMoves(s, &Form2::Option8); }
void BM_MoveBubbles2(benchmark::State &s) { runMoves(s, &Form2::Option10); }
BENCHMARK(BM_MovePlain)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveMulticolour)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveBubbles2)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// Baseline: a canvas that draws the segment and then repaints the whole
// window from its picture on every move.
void BM_MoveNaiveFullRepaint(benchmark::State &state)
{
    QImage shown = bench::picture4k();
    QImage window(kW, kH, QImage::Format_RGB32);
    std::int64_t i = 1;
    QPointF last = pathPoint(0);
    for (auto _ : state) {
        const QPointF p = pathPoint(i++);
        {
            QPainter painter(&shown);
            painter.setPen(QPen(Qt::red, int(state.range(0)), Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(last, p);
        }
        last = p;
        QPainter painter(&window);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, shown);
        benchmark::DoNotOptimize(window.constBits());
    }
}
BENCHMARK(BM_MoveNaiveFullRepaint)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// The eraser: each move repaints only what the eraser uncovered.
void BM_MoveEraser(benchmark::State &state)
{
    Form1 &canvas = freshCanvas();
    const double tpp = platform::Surface::twipsPerPixel();
    // Strokes everywhere the eraser will pass, so every step has work.
    app::form2().HScroll1->setValue(100);
    canvas.Form_MouseDown(1, 0, 0, 0);
    for (int k = 0; k < 4000; k += 10)
        canvas.Form_MouseMove(1, 0, float(pathPoint(k).x() * tpp), float(pathPoint(k).y() * tpp));
    canvas.Form_MouseUp(1, 0, 0, 0);
    app::form2().HScroll1->setValue(1);
    app::form2().Option4->setValue(true);
    canvas.Form_MouseDown(1, 0, float(pathPoint(0).x() * tpp), float(pathPoint(0).y() * tpp));
    canvas.Form_MouseMove(1, 0, float(pathPoint(0).x() * tpp), float(pathPoint(0).y() * tpp));
    timeMoves(state, canvas);
    state.counters["eraser_px"] = double(canvas.Picture1->width()) * canvas.Picture1->height();
}
BENCHMARK(BM_MoveEraser)->Unit(benchmark::kMicrosecond);

// Ticks per second while "泡1" (left button) or the spray is held, with the
// event loop running as it does in the program.
void tickRate(benchmark::State &state, platform::OptionButton *Form2::*tool, bool spray)
{
    Form1 &canvas = freshCanvas();
    (app::form2().*tool)->setValue(true);
    canvas.Form_MouseDown(1, 0, 15000, 15000);
    platform::Timer *timer = spray ? canvas.Timer3 : canvas.Timer2;
    if (!timer->Enabled())
        state.SkipWithError("timer not running");
    double ticks = 0, wakeups = 0, seconds = 0;
    for (auto _ : state) {
        const qint64 before = timer->tickCount();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 500) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ++wakeups;
        }
        ticks += double(timer->tickCount() - before);
        seconds += double(t.nsecsElapsed()) / 1e9;
    }
    canvas.Form_MouseUp(1, 0, 15000, 15000);
    state.counters["ticks_per_s"] = ticks / seconds;
    state.counters["wakeups_per_s"] = wakeups / seconds;
}
void BM_TickRateBubbles1(benchmark::State &s) { tickRate(s, &Form2::Option7, false); }
void BM_TickRateSpray(benchmark::State &s) { tickRate(s, &Form2::Option5, true); }
BENCHMARK(BM_TickRateBubbles1)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickRateSpray)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
