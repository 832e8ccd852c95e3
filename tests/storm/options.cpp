// SPDX-License-Identifier: GPL-3.0-or-later
#include "storm/storm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace storm {

namespace {

// Turns the command line into an Options value. parseOptions goes through the arguments once from
// left to right, so a repeated option keeps its last value. Whatever it rejects ends here, with
// the reason and the usage on stderr and exit status 2, so a caller never gets a half-read result.
[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr,
                 "storm: %s\n"
                 "usage: storm [--seed N] [--steps N] [--trace] [--screen WxH]\n"
                 "       storm --soak bubbles|spray|save [--ticks N] [--screen WxH]\n",
                 why);
    std::exit(2);
}

long number(const char *text, const char *what)
{
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // Parsing has to stop at the end of the text: "12x" stops at the x and is rejected, as is "-5"
    // for its sign.
    if (!end || *end || v < 0)
        usage(what);
    return long(v);
}

} // namespace

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Guards each ++i below from running past the last argument; an option left without its
        // value falls through to the unknown argument case.
        const bool hasValue = i + 1 < argc;
        if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--seed" && hasValue) {
            o.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--steps" && hasValue) {
            o.steps = number(argv[++i], "--steps takes a count");
        } else if (arg == "--ticks" && hasValue) {
            o.ticks = number(argv[++i], "--ticks takes a count");
        } else if (arg == "--soak" && hasValue) {
            o.soak = argv[++i];
            if (o.soak != "bubbles" && o.soak != "spray" && o.soak != "save")
                usage("--soak takes bubbles, spray or save");
        } else if (arg == "--screen" && hasValue) {
            // Both numbers must be read: "800x600" gives two, "800" only one and is rejected. Each
            // side may be 1 to 8192.
            if (std::sscanf(argv[++i], "%dx%d", &o.screenWidth, &o.screenHeight) != 2
                || o.screenWidth < 1 || o.screenHeight < 1 || o.screenWidth > 8192
                || o.screenHeight > 8192)
                usage("--screen takes WIDTHxHEIGHT");
        } else {
            usage(("unknown argument " + arg).c_str());
        }
    }
    return o;
}

} // namespace storm
