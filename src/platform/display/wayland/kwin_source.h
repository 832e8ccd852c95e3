// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/screen_source.h"

#include <memory>

namespace platform {

// Pictures from KDE Plasma's compositor through KWin's ScreenShot2 D-Bus
// interface: KWin writes the raw pixels into a pipe and describes them in
// its answer. KWin answers only programs whose installed desktop file
// declares the interface (X-KDE-DBUS-Restricted-Interfaces); it refuses
// others, and the next source takes over.
class KWinSource : public ScreenSource
{
public:
    // A source when KWin offers the interface on the session bus; null
    // otherwise.
    static std::unique_ptr<KWinSource> create();

    QString name() const override;
    QImage grab(QScreen *screen) override;

    // Whether KWin's last answer was that this program may not take
    // pictures (its executable is not the one an installed desktop file
    // that declares the interface names).
    bool refused() const { return refused_; }

private:
    KWinSource() = default;

    bool refused_ = false;
};

} // namespace platform
