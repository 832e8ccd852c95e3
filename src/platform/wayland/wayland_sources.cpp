// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/wayland_sources.h"

#include "platform/screen_source.h"
#include "platform/wayland/screencopy_source.h"

#include <QScreen>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

namespace {

using Maker = std::function<std::unique_ptr<ScreenSource>()>;

// The ways in the order they are tried: the fastest first.
std::vector<Maker> makers()
{
    return {
        [] { return std::unique_ptr<ScreenSource>(ScreencopySource::create()); },
    };
}

struct Chooser
{
    // Makers not yet called; grabWaylandScreen takes them from the front, so a source is created
    // when its turn comes.
    std::vector<Maker> untried = makers();
    std::unique_ptr<ScreenSource> current;
};

Chooser &chooser()
{
    static Chooser c;
    return c;
}

} // namespace

QImage grabWaylandScreen(QScreen *screen)
{
    Chooser &c = chooser();
    // Each pass returns or drops a source or a maker, so the loop ends. A maker is removed even
    // when it gives null; the next pass then finds no current source and goes on to the following
    // maker.
    while (true) {
        if (c.current) {
            QImage picture = c.current->grab(screen);
            if (!picture.isNull())
                return picture;
            c.current.reset();
        }
        if (c.untried.empty())
            return {};
        c.current = c.untried.front()();
        c.untried.erase(c.untried.begin());
    }
}

ScreenSource *currentWaylandSource()
{
    // Null as well after a grab in which the last source failed, since that one is dropped.
    return chooser().current.get();
}

} // namespace platform
