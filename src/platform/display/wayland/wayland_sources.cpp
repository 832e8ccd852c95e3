// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/wayland/wayland_sources.h"

#include "platform/display/wayland/kwin_source.h"
#include "platform/display/wayland/no_picture.h"
#include "platform/display/wayland/portal_source.h"
#include "platform/display/wayland/screencopy_source.h"
#include "platform/display/wayland/session.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace platform::wayland {

namespace {

// How long a picture from the portal stands for the screen while no window
// of ours is on it.
constexpr qint64 kPortalPictureCurrentMs = 2000;

std::function<void(const QString &)> &noPictureNotice()
{
    static std::function<void(const QString &)> show;
    return show;
}

// Without a picture of the screen there is nothing to draw on: say why once,
// in the log and to the user, and end.
[[noreturn]] void endWithoutPicture(const NoPictureText &text)
{
    std::fprintf(stderr, "torvelin: %s\n", text.log.constData());
    if (noPictureNotice())
        noPictureNotice()(text.message);
    std::exit(1);
}

// What the user is told when no way gave the first picture.
NoPictureText whyNoPicture(const KWinSource *kwin, const PortalSource *portal)
{
    const NoPictureCause cause = noPictureCause(
        kwin && kwin->refused(), portal ? portal->lastOutcome() : PortalSource::Outcome::Unavailable);
    const NoPictureScene scene{desktopName(qgetenv("XDG_CURRENT_DESKTOP")),
                               QCoreApplication::applicationFilePath(),
                               installedProgram(desktopDataDirs())};
    return noPictureText(cause, scene);
}

} // namespace

void setNoPictureNotice(std::function<void(const QString &message)> show)
{
    noPictureNotice() = std::move(show);
}

WaylandSources::WaylandSources(std::unique_ptr<ScreenSource> ownWindows)
{
    auto add = [this](std::unique_ptr<ScreenSource> source) {
        if (source)
            sources_.push_back(std::move(source));
    };
    add(ScreencopySource::create());
    if (auto kwin = KWinSource::create()) {
        kwin_ = kwin.get();
        add(std::move(kwin));
    }
    add(std::move(ownWindows));
    if (auto portal = PortalSource::create()) {
        portal_ = portal.get();
        add(std::move(portal));
    }
}

WaylandSources::~WaylandSources() = default;

QString WaylandSources::name() const
{
    return last_ ? last_->name() : QStringLiteral("wayland");
}

QImage WaylandSources::grab(QScreen *screen)
{
    if (portalPictureStillCurrent(screen))
        return portalPicture_;
    portalPicture_ = QImage();
    for (const auto &source : sources_) {
        QImage picture = source->grab(screen);
        if (!picture.isNull()) {
            last_ = source.get();
            if (last_ == portal_) {
                portalPicture_ = picture;
                portalScreen_ = screen;
                sincePortalPicture_.start();
            }
            return picture;
        }
    }
    if (!last_)
        endWithoutPicture(whyNoPicture(kwin_, portal_));
    return {};
}

// Start-up takes two pictures in a row before any window of ours shows:
// through the portal each takes up to half a second at 4K, and both would
// show the same screen.
bool WaylandSources::portalPictureStillCurrent(const QScreen *screen) const
{
    if (portalPicture_.isNull() || screen != portalScreen_
        || sincePortalPicture_.elapsed() > kPortalPictureCurrentMs)
        return false;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::none_of(windows.begin(), windows.end(),
                        [](const QWindow *w) { return w->isVisible(); });
}

} // namespace platform::wayland
