// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/arranged_stacking.h"

#include "platform/backend/event_watch.h"
#include "platform/backend/window_arrangement.h"
#include "platform/display/backends.h"
#include "platform/display/device_pixels.h"
#include "platform/display/native_screen.h"
#include "platform/surface/surface.h"
#include "platform/surface/window_buffer.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Raises the topmost windows, in the order they became topmost: after a
// screen cover was shown or activated, too.
void raiseTopmostWindows();

std::vector<QPointer<QWidget>> &topmost()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

// The show event comes just before the window is mapped. Without a window
// manager a window is mapped where it was created in the stack, possibly
// under a screen cover shown since: once mapped, it is raised again.
void watchTopmostShows(QWidget *w)
{
    onEvents(w, {QEvent::Show}, w, [w](QEvent *) {
        QTimer::singleShot(0, w, [w] {
            windowArrangement().keepAboveProgram(w);
            w->raise();
        });
    }, "platform.topmost");
}

void setStaysOnTop(QWidget *w)
{
    watchTopmostShows(w);
    if (w->windowFlags() & Qt::WindowStaysOnTopHint) {
        windowArrangement().keepAboveProgram(w);
        return;
    }
    const bool visible = w->isVisible();
    const bool placed = w->testAttribute(Qt::WA_WState_Created) && w->testAttribute(Qt::WA_Moved);
    const QRect client = w->geometry();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true); // rebuilds the window, hidden
    // The toolkit puts a rebuilt window back by its frame's position, which
    // is not known until the window manager has framed it: keep the client
    // area where it was placed instead.
    if (placed)
        w->setGeometry(client);
    if (visible)
        w->show();
}

std::vector<QPointer<QWidget>> &covers()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

std::vector<QPointer<QWidget>> &dialogs()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

// The screen cover shown last of those on the screen (the selection window
// over the canvas).
QWidget *frontCover()
{
    for (auto it = covers().rbegin(); it != covers().rend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

// A dialog is seen above the program's own windows, the screen covers
// included, but is no "always on top" window: other programs' windows may
// cover it. A window manager keeps it above the cover in front as that
// cover's transient (transient for the whole program, it would share the
// palette's "always on top" layer); without one it is put just above the
// highest of the program's screen covers and dialogs, which leaves other
// programs' windows where they are.
void placeDialog(QWidget *dialog)
{
    if (!dialog->isVisible())
        return;
    if (QWidget *cover = frontCover())
        windowArrangement().keepAbove(dialog, cover);
    // The topmost windows (the palette) are left out: raised above other
    // programs' windows, they would take the dialog up with them.
    std::vector<QWidget *> ours;
    for (const auto *list : {&covers(), &dialogs()})
        for (const auto &w : *list)
            if (w)
                ours.push_back(w);
    if (windowArrangement().managed() || !windowArrangement().stackAboveOurs(dialog, ours))
        dialog->raise();
}

// The home screen's whole area, to the device pixel: Qt's own placing in
// logical pixels can be a device pixel too wide at a fractional scale.
void placeOnHomeScreen(QWidget *cover)
{
    QScreen *screen = homeScreen();
    if (!screen)
        return;
    const ScreenPixels pixels = ScreenPixels::of(screen);
    if (auto *surface = qobject_cast<Surface *>(cover))
        surface->setDeviceSize(pixels.device.size());
    if (cover->windowHandle())
        windowArrangement().placeExactly(cover, pixels.device);
}

// A cover shown over another one (the selection window over the canvas)
// stacks with it.
void watchCover(QWidget *cover)
{
    onEvents(cover, {QEvent::Show, QEvent::WindowActivate, QEvent::MouseButtonPress}, cover,
             [cover](QEvent *event) {
        if (event->type() != QEvent::Show) {
            QTimer::singleShot(0, cover, [] { raiseTopmostWindows(); });
            return;
        }
        // The show event comes just before the window is mapped.
        QPointer<QWidget> below;
        for (const auto &c : covers())
            if (c && c != cover && c->isVisible())
                below = c;
        // The cover shown last is the one in front.
        auto &list = covers();
        std::erase_if(list, [cover](const QPointer<QWidget> &p) { return !p || p == cover; });
        list.emplace_back(cover);
        QTimer::singleShot(0, cover, [cover, below] {
            placeOnHomeScreen(cover);
            windowArrangement().skipTaskbar(cover);
            if (below && cover->isVisible()) {
                windowArrangement().stackOver(cover, below);
                // The cover below is out of sight until this one goes: its
                // pixels are repainted from its own pictures then.
                if (cover->geometry().contains(below->geometry()))
                    releaseBuffer(below);
            }
            // Dialogs already open stay above the new cover.
            for (const auto &d : dialogs())
                if (d)
                    placeDialog(d);
            raiseTopmostWindows();
        });
    }, "platform.cover");
}


void raiseTopmostWindows()
{
    auto &list = topmost();
    std::erase_if(list, [](const QPointer<QWidget> &p) { return !p; });
    for (const auto &w : list)
        if (w->isVisible() && !w->isMinimized())
            w->raise();
}

} // namespace

void ArrangedStacking::setTopmost(QWidget *window)
{
    setStaysOnTop(window);
    auto &list = topmost();
    std::erase_if(list, [window](const QPointer<QWidget> &p) { return !p || p == window; });
    list.emplace_back(window);
    if (window->isVisible())
        window->raise();
}

void ArrangedStacking::keepAboveOthers(QWidget *window)
{
    auto &list = dialogs();
    std::erase_if(list, [window](const QPointer<QWidget> &p) { return !p || p == window; });
    list.emplace_back(window);
    onEvents(window, {QEvent::Show}, window, [window](QEvent *) {
        // Once mapped: the toolkit writes its own transient hint as it maps.
        QTimer::singleShot(0, window, [window] { placeDialog(window); });
    }, "platform.dialog");
}

void ArrangedStacking::coverScreen(QWidget *window)
{
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (QScreen *screen = homeScreen()) {
        window->setScreen(screen);
        window->setGeometry(screen->geometry());
    }
    placeOnHomeScreen(window);
    watchCover(window);
    // A hidden cover holds a whole screen of pixels for nothing.
    releaseBufferWhenHidden(window);
    auto &list = covers();
    std::erase_if(list, [](const QPointer<QWidget> &p) { return !p; });
    if (std::find(list.begin(), list.end(), window) == list.end())
        list.emplace_back(window);
}

void ArrangedStacking::raiseTopmost()
{
    raiseTopmostWindows();
}

void ArrangedStacking::focusNewWindow(QWidget *window)
{
    if (!windowArrangement().managed())
        window->activateWindow();
}

void ArrangedStacking::onActiveWindowChange(QObject *context,
                                            std::function<void(QWidget *)> moved)
{
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, context,
                     [moved](QWindow *focused) {
                         if (!focused)
                             return;
                         if (QWidget *active = QApplication::activeWindow())
                             moved(active);
                     });
}

void ArrangedStacking::bringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    raiseTopmostWindows();
}

void ArrangedStacking::minimise(QWidget *window)
{
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    if (window->isVisible())
        windowArrangement().iconify(window);
}

void ArrangedStacking::restore(QWidget *window)
{
    const bool unmanaged = !windowArrangement().managed();
    if (unmanaged && window->isVisible())
        windowArrangement().deiconify(window);
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // A window is mapped again where it was in the stack: the screen covers
    // shown since would hide it, and nobody else restacks it.
    if (unmanaged)
        raiseTopmostWindows();
}

void ArrangedStacking::requestFrame(QWidget *window, WindowFrame frame)
{
    // The show event comes after the native window exists and before it is
    // mapped, which is when a window manager reads the request. The toolkit
    // writes its own request when it creates the native window or its flags
    // change, so this one is written again at every show.
    onEvents(
        window, {QEvent::Show}, window,
        [window, frame](QEvent *) { windowArrangement().requestFrame(window, frame); },
        "platform.frame");
    if (window->isVisible())
        windowArrangement().requestFrame(window, frame);
}

int ArrangedStacking::execModal(QDialog *dialog)
{
    return dialog->exec();
}

} // namespace platform
