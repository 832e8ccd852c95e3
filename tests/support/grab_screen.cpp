// SPDX-License-Identifier: GPL-3.0-or-later
// Takes pictures of the screen through one of the program's screen sources,
// for the end-to-end tests and the capture timings on Wayland.
//
//   grab_screen SOURCE OUTPUT.png [COUNT]
//
// SOURCE is "screencopy", "kwin" or "portal". The last of COUNT pictures (default
// 1) is written to OUTPUT.png with its device pixel ratio; each picture's
// time in milliseconds is printed, one a line.
#include "platform/display/wayland/kwin_source.h"
#include "platform/display/wayland/portal_source.h"
#include "platform/display/wayland/screencopy_source.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: grab_screen screencopy|kwin|portal OUTPUT.png [COUNT]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    std::unique_ptr<platform::ScreenSource> source;
    if (std::strcmp(argv[1], "screencopy") == 0)
        source = platform::ScreencopySource::create();
    else if (std::strcmp(argv[1], "kwin") == 0)
        source = platform::KWinSource::create();
    else if (std::strcmp(argv[1], "portal") == 0)
        source = platform::PortalSource::create();
    if (!source) {
        std::fprintf(stderr, "grab_screen: no source %s here\n", argv[1]);
        return 1;
    }
    const int count = argc > 3 ? std::atoi(argv[3]) : 1;
    QImage picture;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        picture = source->grab(QGuiApplication::primaryScreen());
        std::printf("%.1f\n", double(clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        if (picture.isNull()) {
            std::fprintf(stderr, "grab_screen: %s gave no picture\n", argv[1]);
            return 1;
        }
    }
    std::fprintf(stderr, "%dx%d at %.1f\n", picture.width(), picture.height(),
                 picture.devicePixelRatio());
    return picture.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
