// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/screen_source.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace platform {
class KWinSource;
class PortalSource;
} // namespace platform

namespace platform::wayland {

// The compositor's ways to a picture of the screen, tried in order: the
// quick ones first, then the program's own windows, the desktop portal
// last. Where none gives a picture before any was given, the program says
// why (setNoPictureNotice, session.h) and ends: without a picture there is
// nothing to draw on.
class WaylandSources : public ScreenSource
{
public:
    explicit WaylandSources(std::unique_ptr<ScreenSource> ownWindows);
    ~WaylandSources() override;

    QString name() const override;
    QImage grab(QScreen *screen) override;

private:
    bool portalPictureStillCurrent(const QScreen *screen) const;

    std::vector<std::unique_ptr<ScreenSource>> sources_;
    ScreenSource *last_ = nullptr;
    KWinSource *kwin_ = nullptr;
    PortalSource *portal_ = nullptr;
    QImage portalPicture_;
    const QScreen *portalScreen_ = nullptr;
    QElapsedTimer sincePortalPicture_;
};

} // namespace platform::wayland
