// SPDX-License-Identifier: GPL-3.0-or-later
// The selection window on a 3840 x 2160 screen, each fast path against the
// naive way in the same run:
// - one pointer move while the rubber band is dragged, and one while a
//   lifted 640 x 480 rectangle is dragged, repaint included, against a move
//   that copies the whole working picture and repaints the whole window;
// - saving a full-screen rectangle as BMP against a plain write of as many
//   bytes (without and with a flush to disk).
// BM_Ratios, registered last, reports naive time / fast time for each pair.

#include "app/forms.h"
#include "pictures.h"
#include "platform/display/screen_capture.h"
#include "platform/pixels/bmp_writer.h"
#include "selection/form1a.h"
#include "selection/module1.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using bench::kH;
using bench::kW;
using LineMode = platform::Surface::LineMode;

// Real time per iteration of each benchmark, for BM_Ratios.
std::map<std::string, double> &microseconds()
{
    static std::map<std::string, double> m;
    return m;
}

// Times a benchmark's whole loop (nothing in it is paused).
class Stopwatch
{
public:
    explicit Stopwatch(std::string name)
        : name_(std::move(name))
        , start_(Clock::now())
    {
    }
    void stop(const benchmark::State &state)
    {
        const std::chrono::duration<double, std::micro> total = Clock::now() - start_;
        if (state.iterations() > 0)
            microseconds()[name_] = total.count() / double(state.iterations());
    }

private:
    using Clock = std::chrono::steady_clock;
    std::string name_;
    Clock::time_point start_;
};

// A fresh selection window showing a 4K capture, on screen and full size,
// so that every repaint really paints.
Form1A &freshSelectionWindow()
{
    static const QImage screen = bench::picture4k();
    app::destroyAll();
    Module1::SelActive = 0;
    Module1::SelX = Module1::SelY = Module1::SelW = Module1::SelH = 0;
    Module1::GrabX = Module1::GrabY = 0;
    platform::setScreenGrabber([] { return screen; });
    Form1A &f = app::form1A();
    f.show();
    f.setGeometry(0, 0, kW, kH);
    QCoreApplication::processEvents();
    return f;
}

// The rubber band from (200, 150) to a pointer that wobbles around
// (2200, 1350): a band over most of the screen, a new one at every move.
void BM_RubberBandMove(benchmark::State &state)
{
    freshSelectionWindow();
    Module1::TrackSelection(200, 150, 1, 1);
    Module1::TrackSelection(2200, 1350, 2, 1); // the first move parts from the capture
    int i = 0;
    Stopwatch watch("band");
    for (auto _ : state) {
        const float d = float(i++ % 8);
        Module1::TrackSelection(2200 + d, 1350 + d, 2, 1);
    }
    watch.stop(state);
    app::destroyAll();
}
BENCHMARK(BM_RubberBandMove)->Unit(benchmark::kMicrosecond);

// The same band, drawn on a private copy of the whole working picture that
// then replaces the view's picture and is repainted in full.
void BM_RubberBandMove_NaiveFullCopy(benchmark::State &state)
{
    Form1A &f = freshSelectionWindow();
    const QImage working = f.picImage->Image();
    int i = 0;
    Stopwatch watch("band_naive");
    for (auto _ : state) {
        const float d = float(i++ % 8);
        f.picView->setPicture(working.copy());
        f.picView->Line(200, 150, 2199 + d, 1349 + d, {}, LineMode::Box);
        f.picView->Refresh();
    }
    watch.stop(state);
    app::destroyAll();
}
BENCHMARK(BM_RubberBandMove_NaiveFullCopy)->Unit(benchmark::kMicrosecond);

// A lifted 640 x 480 rectangle, grabbed and dragged three pixels a move.
Form1A &liftedRectangle()
{
    Form1A &f = freshSelectionWindow();
    Module1::TrackSelection(1000, 600, 1, 1);
    Module1::TrackSelection(1640, 1080, 2, 1);
    Module1::TrackSelection(1640, 1080, 3, 1);
    Module1::TrackSelection(1100, 700, 1, 1); // grabbed
    return f;
}

void BM_FloatingRectangleMove(benchmark::State &state)
{
    liftedRectangle();
    int i = 0;
    Stopwatch watch("float");
    for (auto _ : state) {
        const float d = float(i++ % 8) * 3;
        Module1::TrackSelection(1100 + d, 700 + d, 2, 1);
    }
    watch.stop(state);
    app::destroyAll();
}
BENCHMARK(BM_FloatingRectangleMove)->Unit(benchmark::kMicrosecond);

void BM_FloatingRectangleMove_NaiveFullCopy(benchmark::State &state)
{
    Form1A &f = liftedRectangle();
    const QImage working = f.picImage->Image();
    const QImage lifted = f.picSelect->Image();
    int i = 0;
    Stopwatch watch("float_naive");
    for (auto _ : state) {
        const float d = float(i++ % 8) * 3;
        const float x = 1000 + d, y = 600 + d;
        f.picView->setPicture(working.copy());
        f.picView->PaintPicture(lifted, x, y, 640, 480);
        f.picView->Line(x, y, x + 639, y + 479, {}, LineMode::Box);
        f.picView->Refresh();
    }
    watch.stop(state);
    app::destroyAll();
}
BENCHMARK(BM_FloatingRectangleMove_NaiveFullCopy)->Unit(benchmark::kMicrosecond);

QString benchFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

// Saving a full-screen rectangle: BMP rows, a temporary file beside the
// target, the flush to disk and the rename over the previous save.
void BM_SaveFullScreenBmp(benchmark::State &state)
{
    const QImage img = bench::picture4k();
    const QString path = benchFolder() + QStringLiteral("/full.bmp");
    Stopwatch watch("save");
    for (auto _ : state) {
        if (!platform::writeBmp(img, path))
            state.SkipWithError("save failed");
    }
    watch.stop(state);
    state.SetBytesProcessed(state.iterations() * platform::encodeBmp(img).size());
}
BENCHMARK(BM_SaveFullScreenBmp)->Unit(benchmark::kMillisecond);

// The baseline: as many bytes, ready in memory, written to one file in one
// go; with the argument set, flushed to disk as the save is.
void BM_PlainWrite(benchmark::State &state)
{
    const QByteArray bytes = platform::encodeBmp(bench::picture4k());
    const QByteArray path = QFile::encodeName(benchFolder() + QStringLiteral("/plain.bin"));
    const bool flush = state.range(0) != 0;
    Stopwatch watch(flush ? "save_naive_fsync" : "save_naive");
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const char *p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, std::size_t(left));
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
        if (flush)
            ::fsync(fd);
        ::close(fd);
    }
    watch.stop(state);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlainWrite)->ArgName("fsync")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Naive time / fast time of each pair; for the save, the save's time over
// the plain write's (at most 2 is the budget).
void BM_Ratios(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const auto &m = microseconds();
    auto get = [&](const std::string &name) {
        const auto it = m.find(name);
        return it == m.end() ? 0.0 : it->second;
    };
    for (const char *pair : {"band", "float"}) {
        const double fast = get(pair), slow = get(std::string(pair) + "_naive");
        if (fast <= 0 || slow <= 0) {
            state.SkipWithError("run the whole file: a pair is missing");
            return;
        }
        state.counters[std::string(pair) + "_us"] = fast;
        state.counters[std::string(pair) + "_naive_us"] = slow;
        state.counters[std::string(pair) + "_speedup"] = slow / fast;
    }
    const double save = get("save"), plain = get("save_naive"), synced = get("save_naive_fsync");
    if (save <= 0 || plain <= 0 || synced <= 0) {
        state.SkipWithError("run the whole file: a save is missing");
        return;
    }
    state.counters["save_over_plain_write"] = save / plain;
    state.counters["save_over_plain_write_fsync"] = save / synced;
}
BENCHMARK(BM_Ratios)->Iterations(1);

} // namespace
