// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/screen_source.h"

namespace platform {

// Pictures of the screen as Qt's platform plugin takes them.
class QtScreenSource : public ScreenSource
{
public:
    QString name() const override;
    QImage grab(QScreen *screen) override;
};

} // namespace platform
