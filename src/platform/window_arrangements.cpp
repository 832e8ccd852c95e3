// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_arrangement.h"

#include "platform/x11/session.h"

#include <memory>

namespace platform {

namespace {

// Where nobody takes hints (Qt's offscreen platform): Qt's own stacking
// requests are all there is.
class QtOnlyArrangement : public WindowArrangement
{
public:
    QString name() const override { return QStringLiteral("qt"); }
    bool managed() override { return false; }
    void keepAboveProgram(QWidget *) override {}
    void skipTaskbar(QWidget *) override {}
    void stackOver(QWidget *, QWidget *) override {}
};

// The first arrangement that can serve this session. Another desktop's
// arrangement goes into this list, before the plain one.
std::unique_ptr<WindowArrangement> chooseArrangement()
{
    if (auto x11 = x11::makeWindowArrangement())
        return x11;
    return std::make_unique<QtOnlyArrangement>();
}

} // namespace

WindowArrangement &windowArrangement()
{
    static const std::unique_ptr<WindowArrangement> chosen = chooseArrangement();
    return *chosen;
}

} // namespace platform
