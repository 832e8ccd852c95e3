// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

// A seeded storm of everything a user can do, fed straight to the windows'
// handlers, with the program's invariants checked after every step.
namespace storm {

struct Options
{
    std::uint64_t seed = 1;
    long steps = 100000;
    bool trace = false;     // print every action as it runs
    std::string soak;       // "bubbles", "spray" or "save": a soak instead of a storm
    long ticks = 1000000;   // timer ticks of a soak
    int screenWidth = 160;  // the virtual screen, in pixels
    int screenHeight = 120;
};

// Reads the command line; prints usage and exits on a bad one.
Options parseOptions(int argc, char **argv);

// The storm's own random numbers (never the program's generator).
class Dice
{
public:
    explicit Dice(std::uint64_t seed) : engine_(seed) {}
    bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
    std::uint64_t raw() { return engine_(); }
    template<typename T>
    const T &pickFrom(const std::vector<T> &items) { return items[std::size_t(below(int(items.size())))]; }

private:
    std::mt19937_64 engine_;
};

// A private file-system corner for one run. The program's working directory,
// home and temporary directories all live inside it, so any file the program
// writes lands here, where the storm can see it.
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();

    QString root() const { return root_; }
    QString outDir() const { return root_ + QStringLiteral("/out"); }
    // The save targets: good ones, and every kind of bad one.
    QString savePath(Dice &dice) const;
    // A file the program was asked to write to.
    void noteAsked(const QString &path);
    // Files that appeared in the sandbox although nobody asked for them.
    QStringList strayFiles() const;

private:
    QString root_;
    QStringList asked_;
};

// Where the program's pictures of the screen come from during a run: a small
// synthetic screen, which the storm (with `faults`) now and then makes fail.
void installScreen(int width, int height, Dice &dice, bool faults);

// The invariants that must hold after every step; the first broken one, or
// an empty string.
std::string brokenInvariant();

// The save dialog's and the preview's actions; a save checks its outcome,
// and savePostcondition() hands over what was wrong with it.
std::string saveDialogStep(Dice &dice, Sandbox &sandbox);
std::string savePostcondition();

// One storm step: picks an action, runs it, and says what it did.
std::string runStep(Dice &dice, Sandbox &sandbox);

// A soak: one tool held for many timer ticks; prints resident memory.
int runSoak(const Options &options, Sandbox &sandbox);

// Resident memory of this process, in KiB.
long residentKiB();

} // namespace storm
