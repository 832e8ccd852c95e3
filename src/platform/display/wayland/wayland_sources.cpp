// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/wayland/wayland_sources.h"

#include "platform/display/wayland/kwin_source.h"
#include "platform/display/wayland/portal_source.h"
#include "platform/display/wayland/screencopy_source.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform::wayland {

namespace {

// How long a picture from the portal stands for the screen while no window
// of ours is on it.
constexpr qint64 kPortalPictureCurrentMs = 2000;

// Why no picture came, in words for the user.
const char *whyNoPicture(PortalSource::Outcome portal)
{
    switch (portal) {
    case PortalSource::Outcome::Refused:
        return "Torvelin cannot take a picture of the screen: the desktop refused to give one "
               "(on GNOME, the answer to \"Allow Applications to Take Screenshots?\" was no, and "
               "GNOME keeps it). See the README for how to allow it again.";
    case PortalSource::Outcome::Unanswered:
        return "Torvelin cannot take a picture of the screen: the desktop did not answer the "
               "request for one within two minutes (on GNOME, \"Allow Applications to Take "
               "Screenshots?\" went unanswered).";
    case PortalSource::Outcome::Pictured:
    case PortalSource::Outcome::Unavailable:
        break;
    }
    return "Torvelin cannot take a picture of the screen: this desktop offers none of the ways "
           "Torvelin knows (wlroots screen copies, KWin's screenshot interface, the desktop "
           "portal). See the README for what each desktop needs.";
}

// Without a picture of the screen there is nothing to draw on: say so once
// and end.
[[noreturn]] void endWithoutPicture(const char *text)
{
    std::fprintf(stderr, "torvelin: %s\n", text);
    QMessageBox::critical(nullptr, QStringLiteral("Torvelin"), QString::fromUtf8(text));
    std::exit(1);
}

} // namespace

WaylandSources::WaylandSources(std::unique_ptr<ScreenSource> ownWindows)
{
    auto add = [this](std::unique_ptr<ScreenSource> source) {
        if (source)
            sources_.push_back(std::move(source));
    };
    add(ScreencopySource::create());
    add(KWinSource::create());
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
        endWithoutPicture(whyNoPicture(portal_ ? portal_->lastOutcome()
                                               : PortalSource::Outcome::Unavailable));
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
