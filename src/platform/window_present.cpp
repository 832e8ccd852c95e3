// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_present.h"

#include "platform/x11/session.h"

#include <memory>

namespace platform {

namespace {

WindowPresenter *substitute = nullptr;

} // namespace

WindowPresenter *windowPresenter()
{
    if (substitute)
        return substitute;
    // Made by the first call that finds no substitute, then kept for good, a null result included:
    // the session is not asked twice.
    static const std::unique_ptr<WindowPresenter> chosen = x11::makeWindowPresenter();
    return chosen.get();
}

void useWindowPresenter(WindowPresenter *presenter)
{
    substitute = presenter;
}

} // namespace platform
