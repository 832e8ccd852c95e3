// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface on a 4K screen, each fast path against the naive way
// in the same run:
// - a one-pixel line segment drawn with AutoRedraw off, repaint included,
//   against the same segment followed by a repaint of the whole surface;
// - assigning a later version of a 4K picture (a small rectangle changed)
//   against assigning a full copy of it;
// - Refresh after a short stroke against restoring the whole screen.
// BM_Ratios, registered last, reports naive time / fast time for each pair.

#include "pictures.h"
#include "platform/surface/surface.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

using platform::Surface;

using bench::kH;
using bench::kW;

// A shown top-level surface covering a 4K screen, its persistent image a
// picture, so every repaint really paints.
std::unique_ptr<Surface> shownSurface(Surface::Unit unit)
{
    static const QImage picture = bench::picture4k();
    auto s = std::make_unique<Surface>(unit);
    s->setGeometry(0, 0, kW, kH);
    s->setAutoRedraw(true);
    s->setPicture(picture);
    s->show();
    QCoreApplication::processEvents();
    return s;
}

// Real time per iteration of each benchmark, for BM_Ratios.
std::map<std::string, double> &microseconds()
{
    static std::map<std::string, double> m;
    return m;
}

// Real time of a benchmark's loop, paused with it.
class Stopwatch
{
public:
    explicit Stopwatch(const char *name)
        : name_(name)
        , start_(Clock::now())
    {
    }
    void pause(benchmark::State &state)
    {
        state.PauseTiming();
        total_ += Clock::now() - start_;
    }
    void resume(benchmark::State &state)
    {
        start_ = Clock::now();
        state.ResumeTiming();
    }
    void stop(const benchmark::State &state)
    {
        total_ += Clock::now() - start_;
        if (state.iterations() > 0)
            microseconds()[name_] = total_.count() / double(state.iterations());
    }

private:
    using Clock = std::chrono::steady_clock;
    std::string name_;
    Clock::time_point start_;
    std::chrono::duration<double, std::micro> total_{0};
};

// A pointer path of one-pixel steps: along a row, one pixel down, back.
QPoint pathPixel(std::int64_t i)
{
    constexpr int kRow = 3000;
    const std::int64_t row = (i / (kRow + 1)) % 1500;
    const std::int64_t along = i % (kRow + 1);
    if (along == kRow)
        return {row % 2 ? 200 : 200 + kRow - 1, int(300 + row + 1)};
    return {int(row % 2 ? 200 + kRow - 1 - along : 200 + along), int(300 + row)};
}

void segments(benchmark::State &state, bool repaintAll, const char *name)
{
    auto s = shownSurface(Surface::Unit::Twips);
    s->setAutoRedraw(false);
    const double tpp = Surface::twipsPerPixel();
    auto twips = [tpp](QPoint p) { return QPointF(p.x() * tpp, p.y() * tpp); };
    s->setCurrentX(float(twips(pathPixel(0)).x()));
    s->setCurrentY(float(twips(pathPixel(0)).y()));
    s->LineTo(float(twips(pathPixel(0)).x()) + 1, float(twips(pathPixel(0)).y()));
    QCoreApplication::processEvents(); // the screen's own buffer exists now
    std::int64_t i = 1;
    double area = 0;
    Stopwatch clock(name);
    for (auto _ : state) {
        const QPoint from = pathPixel(i - 1), to = pathPixel(i);
        ++i;
        s->clearPendingRepaint();
        s->LineTo(float(twips(to).x()), float(twips(to).y()), 0x000000FFu);
        // A pixel that already had the colour (where the last segment
        // ended) is not scheduled again.
        const QRect scheduled = s->pendingRepaint().boundingRect();
        const QRect segment(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                            QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
        if (!scheduled.isEmpty() && !segment.contains(scheduled)) {
            const std::string what = "segment " + std::to_string(i) + " scheduled "
                + std::to_string(scheduled.x()) + "," + std::to_string(scheduled.y()) + " "
                + std::to_string(scheduled.width()) + "x" + std::to_string(scheduled.height());
            state.SkipWithError(what.c_str());
            break;
        }
        area += double(scheduled.width()) * scheduled.height();
        if (repaintAll)
            s->update();
        QCoreApplication::processEvents(); // the repaint itself
    }
    clock.stop(state);
    state.counters["scheduled_px"] = area / double(std::max<std::int64_t>(1, state.iterations()));
    state.counters["screen_px"] = double(kW) * kH;
}

void BM_Segment(benchmark::State &state) { segments(state, false, "segment"); }
void BM_Segment_NaiveFullRepaint(benchmark::State &state)
{
    segments(state, true, "segment_naive");
}
BENCHMARK(BM_Segment)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Segment_NaiveFullRepaint)->Unit(benchmark::kMicrosecond);

// The source changes a 40 x 30 rectangle, then the shown target is handed
// the new version; the naive target is handed a fresh full copy instead.
void assignments(benchmark::State &state, bool fullCopy, const char *name)
{
    auto source = shownSurface(Surface::Unit::Pixels);
    source->hide();
    auto target = shownSurface(Surface::Unit::Pixels);
    target->setPicture(source->Image());
    std::int64_t i = 0;
    double area = 0;
    Stopwatch clock(name);
    for (auto _ : state) {
        const QPoint at = pathPixel(i * 37);
        ++i;
        source->Line(float(at.x()), float(at.y()), float(at.x() + 39), float(at.y() + 29),
                     platform::Colour(i & 0xFFFFFF), Surface::LineMode::FilledBox);
        target->clearPendingRepaint();
        target->setPicture(fullCopy ? source->Image().copy() : source->Image());
        area += double(target->pendingRepaint().boundingRect().width())
            * target->pendingRepaint().boundingRect().height();
        QCoreApplication::processEvents();
    }
    clock.stop(state);
    if (target->Image() != source->Image())
        state.SkipWithError("the target does not show the source");
    state.counters["repainted_px"] = area / double(std::max<std::int64_t>(1, state.iterations()));
}

void BM_AssignLaterVersion(benchmark::State &state) { assignments(state, false, "assign"); }
void BM_AssignLaterVersion_NaiveFullCopy(benchmark::State &state)
{
    assignments(state, true, "assign_naive");
}
BENCHMARK(BM_AssignLaterVersion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AssignLaterVersion_NaiveFullCopy)->Unit(benchmark::kMicrosecond);

// A short stroke (30 one-pixel segments, not timed), then what wipes it:
// Refresh, or a naive restore that copies the whole persistent image to the
// screen buffer and repaints everything.
void refreshes(benchmark::State &state, bool naive, const char *name)
{
    auto s = shownSurface(Surface::Unit::Pixels);
    s->setAutoRedraw(false);
    QImage screen = s->Image().copy(); // the naive surface's screen buffer
    std::int64_t i = 0;
    Stopwatch clock(name);
    for (auto _ : state) {
        clock.pause(state);
        const QPoint start = pathPixel(i * 97);
        s->setCurrentX(float(start.x()));
        s->setCurrentY(float(start.y()));
        for (int k = 1; k <= 30; ++k)
            s->LineTo(float(start.x() + k), float(start.y() + k / 3), 0x0000FF00u);
        ++i;
        QCoreApplication::processEvents();
        clock.resume(state);
        if (naive) {
            const QImage persistent = s->Image();
            std::memcpy(screen.bits(), persistent.constBits(), std::size_t(screen.sizeInBytes()));
            s->update();
            QCoreApplication::processEvents();
            clock.pause(state); // the surface's own strokes go too, untimed
            s->Refresh();
            clock.resume(state);
        } else {
            s->Refresh(); // repaints at once
        }
    }
    clock.stop(state);
    if (s->screenImage() != s->Image())
        state.SkipWithError("strokes are still on the screen");
}

void BM_RefreshAfterShortStroke(benchmark::State &state) { refreshes(state, false, "refresh"); }
void BM_RefreshAfterShortStroke_NaiveFullRestore(benchmark::State &state)
{
    refreshes(state, true, "refresh_naive");
}
BENCHMARK(BM_RefreshAfterShortStroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshAfterShortStroke_NaiveFullRestore)->Unit(benchmark::kMicrosecond);

// Naive time / fast time of each pair measured above.
void BM_Ratios(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const auto &m = microseconds();
    for (const char *pair : {"segment", "assign", "refresh"}) {
        const auto fast = m.find(pair), slow = m.find(std::string(pair) + "_naive");
        if (fast == m.end() || slow == m.end() || fast->second <= 0) {
            state.SkipWithError("run the whole file: a pair is missing");
            return;
        }
        state.counters[std::string(pair) + "_us"] = fast->second;
        state.counters[std::string(pair) + "_naive_us"] = slow->second;
        state.counters[std::string(pair) + "_ratio"] = slow->second / fast->second;
    }
}
BENCHMARK(BM_Ratios)->Iterations(1);

} // namespace
