// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/host_stacking.h"

#include "platform/backend/screen_source.h"
#include "platform/display/screen_sources.h"
#include "platform/display/wayland/session.h"
#include "platform/host/host_activation.h"
#include "platform/host/screen_host.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace platform::host {

namespace {

// Our own window covers the screen once it is shown, so a picture of it is
// a picture of the screen, drawn by us: used where the compositor's own way
// is slow (the portal takes half a second and more).
class HostPicture : public ScreenSource
{
public:
    QString name() const override { return QStringLiteral("host-window"); }
    QImage grab(QScreen *screen) override { return picture(screen); }
};

class HostStacking : public WindowStacking
{
public:
    void setTopmost(QWidget *window) override { placeOrAttach(window); }
    void keepAboveOthers(QWidget *window) override { placeOrAttach(window); }
    void coverScreen(QWidget *window) override { cover(window); }
    void raiseTopmost() override { raiseFramed(); }

    // The compositor focuses new windows; inside the host, nobody does.
    void focusNewWindow(QWidget *window) override
    {
        if (hosts(window))
            focus(window);
    }

    void bringToFront(QWidget *window) override
    {
        window->show();
        raiseFramed(window);
        if (hosts(window))
            focus(window);
        else
            window->activateWindow();
    }

    void minimise(QWidget *window) override
    {
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
    }

    void restore(QWidget *window) override
    {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }

    // No window manager frames a window inside the host: the host does.
    void requestFrame(QWidget *window, WindowFrame frame) override
    {
        host::requestFrame(window, frame);
    }

    int execModal(QDialog *dialog) override { return host::execModal(dialog); }

    // The host is one window to the toolkit: the active window is the
    // hosted one that is active inside it.
    void onActiveWindowChange(QObject *context, std::function<void(QWidget *)> moved) override
    {
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, context,
                         [moved](QWindow *focused) {
                             if (!focused)
                                 return;
                             QWidget *active = QApplication::activeWindow();
                             if (isHost(active))
                                 active = activeHosted();
                             if (active)
                                 moved(active);
                         });
        onActiveHostedChange(context, moved);
    }
};

} // namespace

std::unique_ptr<WindowStacking> makeStacking()
{
    if (!wayland::onWayland())
        return nullptr;
    offerOwnWindowsPicture(std::make_unique<HostPicture>());
    return std::make_unique<HostStacking>();
}

} // namespace platform::host
