// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace platform {

namespace {

// A Wayland compositor hands the clipboard only to the program that has
// the keyboard, and start-up fills it before any window of ours has: the
// picture is put there again when one first gets the keyboard.
struct Waiting
{
    QImage image;
    QMetaObject::Connection focus;
};

Waiting &waiting()
{
    static Waiting w;
    return w;
}

void putAgainOnFocus(const QImage &image)
{
    Waiting &w = waiting();
    w.image = image;
    if (w.focus)
        return;
    w.focus = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp,
                               [](QWindow *window) {
                                   Waiting &w = waiting();
                                   if (!window)
                                       return;
                                   QObject::disconnect(w.focus);
                                   if (QClipboard *c = QGuiApplication::clipboard())
                                       c->setImage(std::exchange(w.image, QImage()),
                                                   QClipboard::Clipboard);
                               });
}

} // namespace

void putClipboardImage(const QImage &image)
{
    QClipboard *c = QGuiApplication::clipboard();
    if (!c)
        return;
    c->setImage(image, QClipboard::Clipboard);
    Waiting &w = waiting();
    if (QGuiApplication::platformName() == QLatin1String("wayland")
        && !QGuiApplication::focusWindow())
        putAgainOnFocus(image);
    else
        w.image = QImage(); // a later picture replaces the waiting one
}

QImage readClipboardImage()
{
    if (QClipboard *c = QGuiApplication::clipboard())
        return c->image(QClipboard::Clipboard);
    return {};
}

} // namespace platform
