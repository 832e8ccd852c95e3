#include "platform/window_stack.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace platform {

namespace {

std::vector<QPointer<QWidget>> &topmost()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

void setStaysOnTop(QWidget *w)
{
    if (w->windowFlags() & Qt::WindowStaysOnTopHint)
        return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true); // hides a shown window
    if (visible)
        w->show();
}

// Raises the topmost windows after a screen cover was shown or activated.
class CoverWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::MouseButtonPress:
            QTimer::singleShot(0, this, [] { raiseTopmost(); });
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void setTopmost(QWidget *window)
{
    if (!window)
        return;
    setStaysOnTop(window);
    auto &list = topmost();
    std::erase_if(list, [window](const QPointer<QWidget> &p) { return !p || p == window; });
    list.emplace_back(window);
    if (window->isVisible())
        window->raise();
}

void keepAboveOthers(QWidget *window)
{
    if (!window)
        return;
    setStaysOnTop(window);
}

void coverScreen(QWidget *window)
{
    if (!window)
        return;
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->geometry());
    static CoverWatcher *watcher = new CoverWatcher(qApp);
    window->removeEventFilter(watcher);
    window->installEventFilter(watcher);
}

void raiseTopmost()
{
    auto &list = topmost();
    std::erase_if(list, [](const QPointer<QWidget> &p) { return !p; });
    for (const auto &w : list)
        if (w->isVisible() && !w->isMinimized())
            w->raise();
}

} // namespace platform

namespace platform {

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    raiseTopmost();
}

} // namespace platform
