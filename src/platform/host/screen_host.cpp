// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/screen_host.h"

#include "platform/backend/event_watch.h"
#include "platform/backend/frame_pacing.h"
#include "platform/display/native_screen.h"
#include "platform/host/cover_layer.h"
#include "platform/host/frame_layer.h"
#include "platform/host/frame_paint.h"
#include "platform/host/host_activation.h"
#include "platform/host/host_frame.h"
#include "platform/host/layer_buffers.h"
#include "platform/surface/surface.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <wayland-client.h>

#include <algorithm>
#include <memory>
#include <utility>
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

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous() && isFullScreen())
            commitAcknowledged();
        QWidget::changeEvent(event);
    }

private:
    // A compositor that gives the window the full screen (sway, as it maps
    // it) shows the change only once the window commits after acknowledging
    // it, or after a timeout of its own (200 ms in sway). The toolkit
    // acknowledges at once but commits only when it repaints, and it does
    // not repaint the host, made at the screen's size, for taking the full
    // screen: the host commits itself, with nothing else of its state
    // pending (the toolkit commits whatever it changes at once).
    void commitAcknowledged()
    {
        wl_surface *surface = windowSurface(this);
        const LayerGlobals *globals = layerGlobals();
        if (!surface || !globals)
            return;
        wl_surface_commit(surface);
        wl_display_flush(globals->display);
    }
};

struct State
{
    QPointer<Host> host;
    std::vector<QPointer<QWidget>> covers;
    std::vector<QPointer<Frame>> frames;
    std::vector<QPointer<QWidget>> attached; // in the order they were last shown
    std::vector<QPointer<QWidget>> modal;    // dialogs shown by execModal
    std::vector<std::pair<QPointer<QWidget>, WindowFrame>> asked; // frames asked for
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

// Qt 6.4 on a wlroots compositor reports one double-click twice: for the
// second press and again for the event after it. By then the first may
// have taken the window under the pointer away (the palette parked by its
// double-click), and the repeat would reach the canvas below, whose
// double-click brings the palette straight back. One press makes one
// double-click at most.
void dropRepeatedDoubleClicks(Host *host)
{
    QWindow *handle = host->windowHandle();
    if (!handle)
        return;
    auto reported = std::make_shared<bool>(false);
    watchEvents(handle, {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}, host,
                [reported](QEvent *e) {
                    if (e->type() == QEvent::MouseButtonPress) {
                        *reported = false;
                        return false;
                    }
                    return std::exchange(*reported, true);
                }, "_tv_host_double_clicks");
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
    manageActivation(host);
    dropRepeatedDoubleClicks(host);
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

// A window that was never active may have no focus widget yet: Qt picks
// one when the window is activated. What is typed into it goes where
// activation would have put the focus, the first control that takes it (a
// message box's button, which Space presses).
void focusAsActivationWould(QWidget *dialog)
{
    if (dialog->focusWidget())
        return;
    for (QWidget *w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
        if (w->window() == dialog && w->isVisibleTo(dialog) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

// A compositor may leave the keyboard with the full-screen host when a
// dialog opens over it, until the dialog's request for it is granted (see
// activateOnceDrawn) or for good where it is refused. What is typed into the
// host while a dialog of ours is up and not active is meant for the dialog:
// it goes on to the dialog's own focus widget, where a click into the dialog
// would have sent it. (A modal dialog blocks the host's keys before they get
// here: it hears the keyboard only once the compositor gives it the focus.)
bool forwardKey(QEvent *event)
{
    QWidget *dialog = frontDialog();
    if (!dialog || dialog->isActiveWindow() || !dialog->windowHandle())
        return false;
    focusAsActivationWould(dialog);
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

// A compositor may not focus a new window over a full-screen one by itself
// (sway does not), and it ignores a request for the focus that comes before
// the window is on the screen (before its first picture reached it). So the
// dialog asks once its first paint went out: the toolkit hands the picture
// to the compositor in the same pass as the paint, and the request follows
// it on the same connection. Where the compositor only marks the dialog as
// wanting attention (sway, unless told otherwise), the host passes its keys
// on (see forwardKey).
void activateOnceDrawn(QWidget *window)
{
    auto pending = std::make_shared<bool>(true);
    onEvents(window, {QEvent::Paint}, window, [window, pending](QEvent *) {
        if (!std::exchange(*pending, false))
            return;
        QTimer::singleShot(0, window, [window] {
            if (window->isVisible())
                window->activateWindow();
        });
    }, "_tv_host_activate");
}

// Whether a dialog that is modal for the host is up.
bool modalShown()
{
    auto &list = state().modal;
    prune(list);
    return std::any_of(list.begin(), list.end(),
                       [](const QPointer<QWidget> &d) { return d->isVisible(); });
}

// While a modal dialog is up, the pointer does nothing in the host, as in a
// window that Qt's modality blocks.
void blockPointerOfHost()
{
    Host *host = theHost();
    if (QWindow *handle = host->windowHandle())
        watchEvents(handle,
                    {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                     QEvent::MouseButtonDblClick, QEvent::MouseMove, QEvent::Wheel,
                     QEvent::TouchBegin, QEvent::TouchUpdate, QEvent::TouchEnd},
                    host, [](QEvent *) { return modalShown(); }, "_tv_host_modal");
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
        activateOnceDrawn(window);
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
        trackActivation(window);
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
        // A child the program never hid would show with the host, and be
        // drawn on a layer of its own before anything covers it.
        window->setVisible(shown);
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
    for (const auto &[asking, kind] : s.asked)
        if (asking == window)
            frame->setKind(kind);
    trackActivation(window);
    showFrameOnLayer(frame, theHost());
    raiseFramed();
    return true;
}

void requestFrame(QWidget *window, WindowFrame frame)
{
    if (!window)
        return;
    auto &asked = state().asked;
    std::erase_if(asked, [window](const auto &a) { return !a.first || a.first == window; });
    asked.emplace_back(window, frame);
    if (Frame *f = frameOf(window))
        f->setKind(frame);
}

bool isHost(const QWidget *widget)
{
    return widget && widget == state().host;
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

int execModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    placeOrAttach(dialog);
    State &s = state();
    prune(s.modal);
    s.modal.emplace_back(dialog);
    blockPointerOfHost();
    QPointer<QDialog> alive(dialog);
    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setResult(0);
    dialog->show();
    loop.exec(QEventLoop::DialogExec);
    return alive ? alive->result() : int(QDialog::Rejected);
}

void focus(QWidget *window)
{
    if (!window)
        return;
    activate(window);
    QWidget *target = window->focusWidget();
    if (!target)
        target = window->nextInFocusChain();
    if (target && window->isAncestorOf(target))
        target->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace platform::host
