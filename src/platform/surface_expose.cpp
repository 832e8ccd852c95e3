// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/surface.h"

#include <QEvent>
#include <QExposeEvent>
#include <QPointer>
#include <QWindow>

// Exposure of a top-level surface. Qt answers an expose from its own
// backing store, which still holds screen-only drawing; the surface's rule
// is that any area the window system repaints shows the persistent image.
// (Checked with Qt 6.4 on xcb: a window unmapped or moved off the surface
// sends its QWindow an Expose for the uncovered area and no paintEvent
// follows. A compositing window manager sends none at all; the strokes then
// stay, as they do on screen.)

namespace platform {

namespace {

class ExposeWatch : public QObject
{
public:
    explicit ExposeWatch(Surface *surface)
        : QObject(surface)
        , surface_(surface)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && surface_) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            const QRegion region = static_cast<QExposeEvent *>(event)->region();
            QT_WARNING_POP
            surface_->windowExposed(region); // local, device-independent pixels
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<Surface> surface_;
};

} // namespace

bool Surface::event(QEvent *event)
{
    if (event->type() == QEvent::Show && isWindow() && windowHandle()
        && !windowHandle()->property("_tv_expose").toBool()) {
        windowHandle()->setProperty("_tv_expose", true);
        windowHandle()->installEventFilter(new ExposeWatch(this));
    }
    return QWidget::event(event);
}

} // namespace platform
