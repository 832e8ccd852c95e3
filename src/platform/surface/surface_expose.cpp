// SPDX-License-Identifier: GPL-3.0-or-later
// Areas of a surface uncovered by something else: a child control moving
// away, or the window system repainting part of a top-level surface. Either
// way the area shows the persistent image again.
#include "platform/surface/surface.h"

#include "platform/backend/event_watch.h"
#include "platform/backend/frame_pacing.h"

#include <QChildEvent>
#include <QExposeEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWindow>

// Qt answers an expose from its own backing store, which still holds
// screen-only drawing; the surface's rule is that any area the window system
// repaints shows the persistent image. (Checked with Qt 6.4 on xcb: a window
// unmapped or moved off the surface sends its QWindow an Expose for the
// uncovered area and no paintEvent follows. A compositing window manager
// sends none at all; the strokes then stay, as they do on screen.)

namespace platform {

namespace {

// Keys under which a surface watches; watching again under the same key
// replaces the earlier watch.
constexpr const char *kWindowExposeWatch = "surface.windowExpose";
constexpr const char *kChildWatch = "surface.child";

} // namespace

bool Surface::event(QEvent *event)
{
    // The native window exists from the first show; it is watched again on
    // every show in case it was made anew.
    if (event->type() == QEvent::Show && isWindow())
        presentAtDisplayRate(this); // a pointer moves far more often than a display shows
    if (event->type() == QEvent::Show && isWindow() && windowHandle()) {
        onEvents(
            windowHandle(), {QEvent::Expose}, this,
            [this](QEvent *e) {
                QT_WARNING_PUSH
                QT_WARNING_DISABLE_DEPRECATED
                const QRegion region = static_cast<QExposeEvent *>(e)->region();
                QT_WARNING_POP
                windowExposed(region); // local, device-independent pixels
            },
            kWindowExposeWatch);
    }
    return QWidget::event(event);
}

void Surface::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) {
        watchChild(static_cast<QWidget *>(event->child()));
        if (windowPresenter_)
            watchChildPainting(static_cast<QWidget *>(event->child()));
    }
}

void Surface::watchChild(QWidget *child)
{
    onEvents(
        child, {QEvent::Move, QEvent::Resize, QEvent::Hide}, this,
        [this, child](QEvent *event) {
            if (child->parentWidget() != this)
                return;
            switch (event->type()) {
            case QEvent::Move:
                if (child->isVisible()) {
                    const auto *e = static_cast<QMoveEvent *>(event);
                    restore(toDevice(QRect(e->oldPos(), child->size()))
                                .subtracted(toDevice(child->geometry())));
                    if (paintsInWindow(child))
                        repaintInWindow(child);
                }
                break;
            case QEvent::Resize:
                if (child->isVisible()) {
                    const auto *e = static_cast<QResizeEvent *>(event);
                    restore(toDevice(QRect(child->pos(), e->oldSize()))
                                .subtracted(toDevice(child->geometry())));
                    if (paintsInWindow(child))
                        repaintInWindow(child);
                }
                break;
            case QEvent::Hide:
                // Only a child hidden itself; hiding the surface hides its
                // children too.
                if (child->isHidden()) {
                    restore(toDevice(child->geometry()));
                    // Nor does Qt repaint the place of a child it never
                    // painted itself.
                    if (paintsInWindow(child))
                        repaintInWindow(child);
                }
                break;
            default:
                break;
            }
        },
        kChildWatch);
}

} // namespace platform
