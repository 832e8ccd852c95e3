// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/window_stack.h"

#include "platform/host/host_stacking.h"
#include "platform/runtime/arranged_stacking.h"

#include <QWidget>

#include <memory>

namespace platform {

namespace {

// Forwards window requests to a single stacking object, shared by the whole program: the host's if
// it supplies one, otherwise the arranged one. The functions that act on a window ignore a null
// one before they ask for the stacking, so such a call does not cause the choice to be made.
std::unique_ptr<WindowStacking> chooseStacking()
{
    if (auto hosted = host::makeStacking())
        return hosted;
    return std::make_unique<ArrangedStacking>();
}

WindowStacking &stacking()
{
    // Initialised once, by whichever call comes first. The choice then holds until the program
    // ends, even if a host could be had later.
    static const std::unique_ptr<WindowStacking> chosen = chooseStacking();
    return *chosen;
}

} // namespace

void chooseWindowStacking()
{
    stacking();
}

void setTopmost(QWidget *window)
{
    if (window)
        stacking().setTopmost(window);
}

void keepAboveOthers(QWidget *window)
{
    if (window)
        stacking().keepAboveOthers(window);
}

void coverScreen(QWidget *window)
{
    if (window)
        stacking().coverScreen(window);
}

void raiseTopmost()
{
    stacking().raiseTopmost();
}

void focusNewWindow(QWidget *window)
{
    if (window)
        stacking().focusNewWindow(window);
}

void bringToFront(QWidget *window)
{
    if (window)
        stacking().bringToFront(window);
}

void minimise(QWidget *window)
{
    // A window already minimised is not passed on, so repeated calls reach the stacking once;
    // restore() mirrors this.
    if (window && !window->isMinimized())
        stacking().minimise(window);
}

void restore(QWidget *window)
{
    if (window && window->isMinimized())
        stacking().restore(window);
}

void requestWindowFrame(QWidget *window, WindowFrame frame)
{
    if (window)
        stacking().requestFrame(window, frame);
}

void onActiveWindowChange(QObject *context, std::function<void(QWidget *)> moved)
{
    stacking().onActiveWindowChange(context, std::move(moved));
}

int execModal(QDialog *dialog)
{
    return stacking().execModal(dialog);
}

} // namespace platform
