// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/backends.h"

#include "platform/backend/pointer_reader.h"
#include "platform/backend/window_arrangement.h"
#include "platform/backend/window_presenter.h"
#include "platform/display/x11/session.h"

#include <memory>

namespace platform {

namespace {

// Where nobody takes hints (Qt's offscreen platform, and Wayland, where the
// host window stacks the program's windows itself): Qt's own stacking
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

WindowPresenter *substitutePresenter = nullptr;
PointerReader *madeReader = nullptr;

} // namespace

WindowArrangement &windowArrangement()
{
    static const std::unique_ptr<WindowArrangement> chosen = chooseArrangement();
    return *chosen;
}

WindowPresenter *windowPresenter()
{
    if (substitutePresenter)
        return substitutePresenter;
    static const std::unique_ptr<WindowPresenter> chosen = x11::makeWindowPresenter();
    return chosen.get();
}

void useWindowPresenter(WindowPresenter *presenter)
{
    substitutePresenter = presenter;
}

PointerReader *pointerReader()
{
    // Owned by the application object, made once.
    static PointerReader *const chosen = madeReader = x11::makePointerReader();
    return chosen;
}

void deliverWaitingPointerInput()
{
    if (madeReader)
        madeReader->deliverWaiting();
}

} // namespace platform
