// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/screen_source.h"

#include <memory>

namespace platform {

class WaylandConnection;

// Pictures from a wlroots compositor (sway, Hyprland, labwc, ...) through
// its screen-copy protocol, on a connection of our own: the compositor
// copies an output's pixels straight into shared memory that the picture
// then owns.
class ScreencopySource : public ScreenSource
{
public:
    // A source when the compositor offers screen copies; null otherwise.
    static std::unique_ptr<ScreencopySource> create();
    ~ScreencopySource() override;

    QString name() const override;
    QImage grab(QScreen *screen) override;

private:
    explicit ScreencopySource(std::unique_ptr<WaylandConnection> connection);

    std::unique_ptr<WaylandConnection> connection_;
};

} // namespace platform
