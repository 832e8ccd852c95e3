// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/clipboard.h"

#include "platform/backend/event_watch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>

#include <utility>

namespace platform {

namespace {

// A Wayland compositor hands the clipboard only to the program that has
// the keyboard, and only for a request that names an input event it sent
// (the pointer entering a window, a press, a key). Start-up fills the
// clipboard before any window of ours exists: the picture is put there
// again once a window of ours is active and such an event has come.
struct Waiting
{
    QImage image;
    QObject *watch = nullptr; // owns the watches while they are needed
};

Waiting &waiting()
{
    static Waiting w;
    return w;
}

void stopWaiting()
{
    Waiting &w = waiting();
    w.image = QImage();
    if (w.watch)
        w.watch->deleteLater();
    w.watch = nullptr;
}

void putAgain()
{
    const QImage image = std::exchange(waiting().image, QImage());
    stopWaiting();
    if (QClipboard *c = QGuiApplication::clipboard(); c && !image.isNull())
        c->setImage(image, QClipboard::Clipboard);
}

// Input reaching the active window: the pointer entering or moving over
// it, a press, a key. Each comes after an event the request can name.
void putAgainOnInputTo(QWindow *window)
{
    Waiting &w = waiting();
    if (!window || !w.watch)
        return;
    onEvents(window,
             {QEvent::Enter, QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::KeyPress},
             w.watch, [](QEvent *) { putAgain(); }, "clipboard");
}

void putAgainLater(const QImage &image)
{
    Waiting &w = waiting();
    w.image = image;
    if (w.watch)
        return;
    w.watch = new QObject(qGuiApp);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, w.watch, putAgainOnInputTo);
}

} // namespace

void putClipboardImage(const QImage &image)
{
    QClipboard *c = QGuiApplication::clipboard();
    if (!c)
        return;
    c->setImage(image, QClipboard::Clipboard);
    if (QGuiApplication::platformName() == QLatin1String("wayland")
        && !QGuiApplication::focusWindow())
        putAgainLater(image);
    else
        stopWaiting(); // a later picture replaces the waiting one
}

QImage readClipboardImage()
{
    if (QClipboard *c = QGuiApplication::clipboard())
        return c->image(QClipboard::Clipboard);
    return {};
}

} // namespace platform
