// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/screen_host.h"

#include "platform/backend/event_watch.h"
#include "platform/backend/frame_pacing.h"
#include "platform/display/native_screen.h"
#include "platform/host/cover_layer.h"
#include "platform/host/frame_layer.h"
#include "platform/host/frame_paint.h"
#include "platform/host/host_frame.h"
#include "platform/surface/surface.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform::host {

namespace {

// The host itself paints nothing: its covers fill it.
class Host : public QWidget
{
public:
    Host()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setWindowTitle(QStringLiteral("Torvelin"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        if (const QScreen *screen = homeScreen())
            setGeometry(screen->geometry());
        // The host is the window the covers' repaints go out through: a
        // pointer moving at 1 kHz over the canvas would otherwise send a
        // frame to the compositor for every move. On a compositor that keeps
        // our last buffer until the next one comes (sway's software
        // renderer), every frame also costs the toolkit a copy of the whole
        // buffer into the one it paints next.
        presentAtDisplayRate(this);
        // Clear where its covers are: they show on layers below it.
        setAttribute(Qt::WA_TranslucentBackground);
    }
};

struct State
{
    QPointer<Host> host;
    std::vector<QPointer<QWidget>> covers;
    std::vector<QPointer<Frame>> frames;
    std::vector<QPointer<QWidget>> attached; // in the order they were last shown
};

State &state()
{
    static State s;
    return s;
}

// Made on first use and never destroyed before the program ends: the
// program's windows live in it.
Host *theHost()
{
    State &s = state();
    if (!s.host)
        s.host = new Host;
    return s.host;
}

template<typename T>
void prune(std::vector<QPointer<T>> &list)
{
    std::erase_if(list, [](const QPointer<T> &p) { return !p; });
}

bool anyCoverShown()
{
    const auto &covers = state().covers;
    return std::any_of(covers.begin(), covers.end(),
                       [](const QPointer<QWidget> &c) { return c && !c->isHidden(); });
}

// The surfaces of a cover that show on layers, bottom up: the cover itself
// and those inside it whose client area starts at the screen's origin (a
// picture shown pixel for pixel on the screen, which is what a drag over a
// cover draws on).
std::vector<Surface *> layered(QWidget *cover)
{
    std::vector<Surface *> found;
    if (auto *own = qobject_cast<Surface *>(cover))
        found.push_back(own);
    const QWidget *host = state().host;
    for (Surface *inner : cover->findChildren<Surface *>()) {
        if (!inner->isHidden() && host && inner->mapTo(host, QPoint(0, 0)) == QPoint(0, 0))
            found.push_back(inner);
    }
    return found;
}

void coverShown(QWidget *window)
{
    Host *host = theHost();
    window->raise();
    for (Surface *surface : layered(window)) {
        showOnLayer(surface, host);
        raiseLayer(surface);
    }
    raiseFramed();
    if (!host->isVisible())
        host->showFullScreen();
}

void coverHidden()
{
    if (!anyCoverShown() && state().host)
        state().host->hide();
}

Frame *frameOf(const QWidget *window)
{
    for (const auto &f : state().frames)
        if (f && f->window() == window)
            return f;
    return nullptr;
}

// The attached window shown last that is still up, or null.
QWidget *frontDialog()
{
    auto &list = state().attached;
    prune(list);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}

// A compositor may leave the keyboard with the full-screen host when a
// dialog opens over it (sway does), and Qt 6.4 has no way to ask for it.
// What is typed into the host while a dialog of ours is up and not active
// is meant for the dialog: it goes on to the dialog's own focus widget,
// where a click into the dialog would have sent it. (A modal dialog blocks
// the host's keys before they get here; sway focuses those by itself.)
bool forwardKey(QEvent *event)
{
    QWidget *dialog = frontDialog();
    if (!dialog || dialog->isActiveWindow() || !dialog->windowHandle())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                   key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                   key->isAutoRepeat(), ushort(key->count()), key->device());
    QCoreApplication::sendEvent(dialog->windowHandle(), &copy);
    return true;
}

void forwardKeysOfHost()
{
    Host *host = theHost();
    if (QWindow *handle = host->windowHandle())
        watchEvents(handle, {QEvent::KeyPress, QEvent::KeyRelease}, host, forwardKey,
                    "_tv_host_keys");
}

// A dialog the window system places stays above the host it belongs to.
void attach(QWidget *window)
{
    onEvents(window, {QEvent::Show}, window, [window](QEvent *) {
        QWindow *handle = window->windowHandle();
        Host *host = theHost();
        if (handle && host->windowHandle())
            handle->setTransientParent(host->windowHandle());
        auto &list = state().attached;
        std::erase_if(list, [window](const QPointer<QWidget> &p) { return !p || p == window; });
        list.emplace_back(window);
        forwardKeysOfHost();
        // A compositor does not focus a new window over a full-screen one
        // by itself (sway); the dialog asks for the focus once it is up.
        QTimer::singleShot(0, window, [window] { window->activateWindow(); });
    }, "_tv_host_attach");
    if (window->isVisible() && window->windowHandle() && theHost()->windowHandle())
        window->windowHandle()->setTransientParent(theHost()->windowHandle());
}

} // namespace

void cover(QWidget *window)
{
    if (!window)
        return;
    Host *host = theHost();
    State &s = state();
    prune(s.covers);
    if (window->parentWidget() != host) {
        const bool shown = !window->isHidden();
        window->setParent(host, Qt::Widget);
        s.covers.emplace_back(window);
        // A cover raised by its own code still lies under the framed windows.
        onEvents(window, {QEvent::ShowToParent, QEvent::HideToParent, QEvent::ZOrderChange},
                 host, [window](QEvent *e) {
                     if (e->type() == QEvent::ShowToParent)
                         coverShown(window);
                     else if (e->type() == QEvent::HideToParent)
                         coverHidden();
                     else
                         raiseFramed();
                 });
        if (shown)
            window->show();
    }
    window->setGeometry(QRect(QPoint(0, 0), host->size()));
}

bool placeOrAttach(QWidget *window)
{
    if (!window || hosts(window))
        return window != nullptr;
    if (!window->testAttribute(Qt::WA_Moved)) {
        attach(window);
        return false;
    }
    State &s = state();
    prune(s.frames);
    auto *frame = new Frame(window, theHost());
    s.frames.emplace_back(frame);
    showFrameOnLayer(frame, theHost());
    raiseFramed();
    return true;
}

bool hosts(const QWidget *window)
{
    return window && state().host
           && (window->parentWidget() == state().host || frameOf(window) != nullptr);
}

void raiseFramed(QWidget *window)
{
    State &s = state();
    prune(s.frames);
    for (const auto &f : s.frames)
        f->raise();
    if (Frame *f = frameOf(window))
        f->raise();
}

QImage picture(QScreen *screen)
{
    Host *host = state().host;
    // Asked to, the compositor may not yet have made it cover the screen.
    if (!host || !host->isVisible() || !host->isFullScreen() || host->screen() != screen
        || host->size() != screen->geometry().size())
        return {};
    // The covers on layers, bottom up, then what the host itself shows
    // over them: drawn on a clear picture, since the host paints nothing
    // of its own where no window of it lies. (QWidget::grab would leave
    // those pixels as the memory had them: the host tells the toolkit it
    // paints all of itself, so that the toolkit never clears it first.)
    const qreal scale = host->devicePixelRatioF();
    QImage over((QSizeF(host->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    over.setDevicePixelRatio(scale);
    over.fill(Qt::transparent);
    {
        // The framed windows, drawn on layers of their own, paint here too.
        FramePaint::Painting framesToo;
        host->render(&over, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QImage shown(over.size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    for (const auto &c : state().covers) {
        if (!c || !c->isVisible())
            continue;
        for (Surface *surface : layered(c)) {
            if (!surface->isVisible() || !onLayer(surface))
                continue;
            QImage pixels = surface->screenImage(); // device pixels, one for one
            pixels.setDevicePixelRatio(1);
            {
                QPainter p(&shown);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(QPoint(0, 0), pixels);
            }
            // Its controls (the text on the canvas) the layer draws over it.
            drawLayerChildren(surface, shown);
        }
    }
    {
        QPainter p(&shown);
        QImage top = over;
        top.setDevicePixelRatio(1);
        p.drawImage(QPoint(0, 0), top);
    }
    shown.setDevicePixelRatio(screen->devicePixelRatio());
    return shown;
}

void focus(QWidget *window)
{
    if (!window)
        return;
    QWidget *target = window->focusWidget();
    if (!target)
        target = window->nextInFocusChain();
    if (target && window->isAncestorOf(target))
        target->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace platform::host
