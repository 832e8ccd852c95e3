// SPDX-License-Identifier: GPL-3.0-or-later
// The event storm: `storm --steps N --seed S [--trace]`, or a soak:
// `storm --soak bubbles|spray|save --ticks N`. Every failure prints the
// command that replays it.

#include "storm/dialogs.h"
#include "storm/storm.h"

#include "app/forms.h"
#include "app/startup.h"
#include "platform/display/screen_capture.h"
#include "platform/runtime/controls.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// What a crash handler prints: set before the run, the step kept current.
char replay[160];
// Runs a storm or a soak against the real program inside a sandbox and returns the result as the
// exit code. main() sets up the environment and the crash report before QApplication exists,
// scripts the screen and the dialogs, then hands over to runStorm() or runSoak(). runStorm()
// checks the program after each step and stops at the first fault it finds. The step number is
// shared with the signal handler, which reads it when the process dies in mid-step.
volatile long currentStep = 0;

// Fills the buffer from its end, since printf is not async-signal-safe: 407 puts 7, 0 and 4 at
// indexes 23, 22 and 21, and the last three bytes are written. The do-while makes 0 print one
// digit. n must not be negative, as n % 10 would then yield no digit.
void writeNumber(long n)
{
    char digits[24];
    int i = sizeof digits;
    do {
        digits[--i] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 && i > 0);
    [[maybe_unused]] auto r = write(2, digits + i, sizeof digits - std::size_t(i));
}

// Async-signal-safe: the seed and step of a run that is dying.
void sayHowToReplay()
{
    const char head[] = "\nstorm: died at step ";
    [[maybe_unused]] auto r = write(2, head, sizeof head - 1);
    writeNumber(currentStep);
    // The count is the length of the literal without its terminating zero, so it has to change
    // with the text.
    r = write(2, "; replay with: ", 15);
    r = write(2, replay, std::strlen(replay));
    r = write(2, "\n", 1);
}

void onFatalSignal(int sig)
{
    sayHowToReplay();
    // With the default action back in place, the second raise ends the process by the same signal,
    // so its parent still sees a crash.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installCrashReport(const storm::Options &options)
{
    // Formatted now because snprintf must not run in a signal handler. A crash leaves no failing
    // step to put here, so the command carries the full step count.
    std::snprintf(replay, sizeof replay, "storm --seed %llu --steps %ld --trace",
                  static_cast<unsigned long long>(options.seed), options.steps);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer can end the process after a report without raising any of the signals
    // below, so it gets the printer directly.
    __sanitizer_set_death_callback(sayHowToReplay);
#endif
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(sig, onFatalSignal);
}

// Everything the program could write to by itself points into the sandbox,
// and the virtual screen is small so that a step costs little.
void prepareEnvironment(const storm::Options &options, const storm::Sandbox &sandbox,
                        const QString &screenConfig)
{
    const QString root = sandbox.root();
    auto set = [](const char *name, const QString &value) {
        qputenv(name, QFile::encodeName(value));
    };
    set("HOME", root + QStringLiteral("/home"));
    set("TMPDIR", root + QStringLiteral("/tmp"));
    set("XDG_RUNTIME_DIR", root + QStringLiteral("/run"));
    set("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    set("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    // fontconfig keeps its font cache here; that file is the system's.
    unsetenv("XDG_CACHE_HOME");
    QFile config(screenConfig);
    if (!config.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "storm: cannot write %s\n", qPrintable(screenConfig));
        std::exit(2);
    }
    config.write(QStringLiteral(R"({"screens": [{"name": "storm", "x": 0, "y": 0, )"
                                R"("width": %1, "height": %2, "logicalDpi": 96, )"
                                R"("logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(options.screenWidth)
                     .arg(options.screenHeight)
                     .toUtf8());
    // Closing flushes the file, which the offscreen platform reads when QApplication is
    // constructed.
    config.close();
    set("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=") + screenConfig);
    // Relative paths the program writes to now land in the sandbox too.
    if (!QDir::setCurrent(root + QStringLiteral("/cwd"))) {
        std::fprintf(stderr, "storm: cannot enter the sandbox\n");
        std::exit(2);
    }
}

// Qt's warnings, each distinct text counted and shown once at the end, so
// that a million steps do not print a million lines.
std::map<std::string, long> &qtWarnings()
{
    static std::map<std::string, long> warnings;
    return warnings;
}

void collectQtMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "qt: %s\n", qPrintable(text));
        // This raises SIGABRT, so onFatalSignal() still prints the step and the replay command.
        std::abort();
    }
    ++qtWarnings()[text.toStdString()];
}

void reportQtWarnings()
{
    for (const auto &[text, count] : qtWarnings())
        std::fprintf(stderr, "storm: Qt said %ld times: %s\n", count, text.c_str());
}

int fail(const storm::Options &options, long step, const std::string &why,
         const std::deque<std::string> &recent)
{
    std::fprintf(stderr, "storm: FAILED at step %ld: %s\n", step, why.c_str());
    std::fprintf(stderr, "storm: the last actions, oldest first:\n");
    for (const std::string &a : recent)
        std::fprintf(stderr, "  %s\n", a.c_str());
    // The failing step becomes the step count: a failure at step 1234 of 100000 replays with
    // --steps 1234, and the stray-file check runs again on that last step.
    std::fprintf(stderr, "storm: replay with: storm --seed %llu --steps %ld --trace\n",
                 static_cast<unsigned long long>(options.seed), step);
    return 1;
}

// Takes all messages since the last check and returns the first unknown text, or an empty string
// if each one is known.
std::string checkMessages()
{
    for (const QString &text : storm::takeMessages())
        if (!storm::isKnownMessage(text))
            return "unexpected message box: " + text.toStdString();
    return {};
}

int runStorm(const storm::Options &options, storm::Dice &dice, storm::Sandbox &sandbox)
{
    std::deque<std::string> recent;
    app::startUp();
    for (long step = 1; step <= options.steps; ++step) {
        // Set before the action runs, so a crash names the step in progress and not the last
        // finished one.
        currentStep = step;
        std::string done = storm::runStep(dice, sandbox);
        if (options.trace)
            std::fprintf(stderr, "%ld: %s\n", step, done.c_str());
        // Stored before the checks, so the list fail() prints ends with the action that broke
        // something.
        recent.push_back(std::move(done));
        if (recent.size() > 40)
            recent.pop_front();
        std::string broken = storm::brokenInvariant();
        if (broken.empty())
            broken = checkMessages();
        // Stray files are looked for only every 5000 steps and on the last one, so the reported
        // step can be late: a file written at step 5001 shows up at step 10000.
        if (broken.empty() && (step % 5000 == 0 || step == options.steps)) {
            const QStringList stray = sandbox.strayFiles();
            if (!stray.isEmpty())
                broken = "a file nobody asked for: " + stray.first().toStdString();
        }
        if (!broken.empty())
            return fail(options, step, broken, recent);
    }
    app::End();
    app::destroyAll();
    // No event loop is running here to carry out deferred deletions, so they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Looks once more, because shutting down can write files as well.
    if (const QStringList stray = sandbox.strayFiles(); !stray.isEmpty())
        return fail(options, options.steps, "a file nobody asked for: " + stray.first().toStdString(),
                    recent);
    std::printf("storm: %ld steps, seed %llu: no invariant broken\n", options.steps,
                static_cast<unsigned long long>(options.seed));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const storm::Options options = storm::parseOptions(argc, argv);
    storm::Sandbox sandbox;
    // The name is appended to the root path, so the file sits beside the sandbox directory, not in
    // it, and has to be removed separately below.
    const QString screenConfig = sandbox.root() + QStringLiteral(".screen.json");
    prepareEnvironment(options, sandbox, screenConfig);
    installCrashReport(options);
    std::printf("storm: seed %llu\n", static_cast<unsigned long long>(options.seed));
    // Flushed so that the seed is out even if the process dies with output still buffered.
    std::fflush(stdout);

    qInstallMessageHandler(collectQtMessage);
    int rc;
    {
        QApplication app(argc, argv);
        // The storm may close every window; Qt must not take that as a request to quit.
        QApplication::setQuitOnLastWindowClosed(false);
        platform::installFontSubstitutes();
        storm::Dice dice(options.seed);
        // Only a storm gets capture faults; a soak runs with a steady screen.
        storm::installScreen(options.screenWidth, options.screenHeight, dice, options.soak.empty());
        storm::scriptDialogs(dice, sandbox);
        rc = options.soak.empty() ? runStorm(options, dice, sandbox)
                                  : storm::runSoak(options, sandbox);
        // The grabber holds a reference to dice, so it is dropped before dice goes out of scope.
        platform::setScreenGrabber({});
    }
    QFile::remove(screenConfig);
    // Comes after QApplication is gone, so warnings from its teardown are counted too.
    reportQtWarnings();
    return rc;
}
