// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace platform {

// Frames that the toolkit's window flags cannot ask for: a window manager
// that honours the request (openbox does) gives the window exactly this.
enum class WindowFrame {
    // Title, sizable border and the usual buttons, but the window cannot be
    // moved: it stays where the program put it.
    Unmovable,
    // A sizable border and nothing else: no title bar, no buttons, no move.
    BorderOnly,
};

// What the desktop needs to be told, beyond what Qt itself asks for, so that
// the program's windows stack as they should: the palette and the dialogs
// above the screen covers, the covers out of the task bar. One is chosen at
// start-up; the windows never know which. Every call is for a window that
// is visible and mapped, and may do nothing where the desktop needs no hint.
class WindowArrangement
{
public:
    virtual ~WindowArrangement() = default;

    // A short name for messages and tests ("x11", ...).
    virtual QString name() const = 0;

    // Whether someone (a window manager, a compositor) focuses new windows
    // and stacks them by its own rules.
    virtual bool managed() = 0;

    // `window` stays above every window of the program, screen covers
    // included, and is not minimised along with them.
    virtual void keepAboveProgram(QWidget *window) = 0;

    // `cover`, a window that covers the screen, stays out of the task bar.
    virtual void skipTaskbar(QWidget *cover) = 0;

    // `cover` was shown over `below`, another screen cover: the two stack as
    // one, so that what stays above the program stays above both.
    virtual void stackOver(QWidget *cover, QWidget *below) = 0;

    // `window` (created, shown or not) takes exactly `device`, an area in
    // device pixels. Qt places windows in whole logical pixels, which at a
    // fractional scale can miss a screen's edge by a device pixel (1707
    // logical pixels are 2561 device pixels at 150 %); where the desktop
    // takes Qt's own placing as exact, there is nothing to do.
    virtual void placeExactly(QWidget *window, const QRect &device)
    {
        (void)window;
        (void)device;
    }

    // `window` stays above `owner` and in its layer (a focused full-screen
    // window's included), and no higher. False where nothing was done.
    virtual bool keepAbove(QWidget *window, QWidget *owner)
    {
        (void)window;
        (void)owner;
        return false;
    }

    // Restacks `window` directly above the highest of `ours` that is shown,
    // leaving other programs' windows where they are. False where the
    // desktop cannot (then Qt's raise is all there is).
    virtual bool stackAboveOurs(QWidget *window, const std::vector<QWidget *> &ours)
    {
        (void)window;
        (void)ours;
        return false;
    }

    // `window` was minimised. A window manager takes a minimised window off
    // the screen; where none does, the program must, or the window stays
    // where it was while the toolkit counts it as minimised (and nothing
    // raises it above the program's other windows any more).
    virtual void iconify(QWidget *window) { (void)window; }

    // `window`, minimised and so perhaps unmapped, is about to be restored;
    // the toolkit maps it again itself.
    virtual void deiconify(QWidget *window) { (void)window; }

    // Asks for `frame` for `window`, which is about to be mapped or is shown.
    virtual void requestFrame(QWidget *window, WindowFrame frame)
    {
        (void)window;
        (void)frame;
    }
};

} // namespace platform
