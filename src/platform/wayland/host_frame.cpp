// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/host_frame.h"

#include "platform/event_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QMouseEvent>
#include <QPainter>

namespace platform::host {

namespace {

const QColor kStripColour(0x2f, 0x4f, 0x7f);
const QColor kTitleColour(Qt::white);
constexpr int kTitleMargin = 6;

} // namespace

Frame::Frame(QWidget *window, QWidget *host)
    : QWidget(host)
    , window_(window)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The window's client area keeps the place it was given: the strip goes
    // above it, as a window manager's title bar would.
    const QRect client = window->geometry();
    const bool shown = window->isVisible() || !window->isHidden();
    window->setParent(this, Qt::Widget);
    placing_ = true;
    window->move(0, kStrip);
    placing_ = false;
    setGeometry(client.x(), client.y() - kStrip, client.width(), client.height() + kStrip);
    follow();
    fitToWindow();
    setVisible(shown);
    window->setVisible(shown);
}

void Frame::follow()
{
    onEvents(window_,
             {QEvent::ShowToParent, QEvent::HideToParent, QEvent::WindowStateChange,
              QEvent::Resize, QEvent::Move, QEvent::WindowTitleChange},
             this, [this](QEvent *e) {
                 switch (e->type()) {
                 case QEvent::ShowToParent:
                     show();
                     break;
                 case QEvent::HideToParent:
                     hide();
                     break;
                 case QEvent::Move:
                     // Qt repeats the last move when the window is first
                     // shown: the client is then where the frame put it.
                     if (!placing_ && window_->pos() != QPoint(0, kStrip))
                         keepClientAt(window_->pos());
                     break;
                 case QEvent::WindowTitleChange:
                     update();
                     break;
                 default:
                     fitToWindow();
                     break;
                 }
             });
    connect(window_, &QObject::destroyed, this, &QObject::deleteLater);
}

// A parked window shows only its strip.
void Frame::fitToWindow()
{
    if (!window_)
        return;
    const bool parked = window_->windowState() & Qt::WindowMinimized;
    resize(window_->width(), kStrip + (parked ? 0 : window_->height()));
}

// The window asked to move its client area to `wanted` (screen pixels, the
// host covering the screen): the frame moves there instead.
void Frame::keepClientAt(QPoint wanted)
{
    placing_ = true;
    window_->move(0, kStrip);
    placing_ = false;
    move(wanted - QPoint(0, kStrip));
}

bool Frame::closable() const
{
    const Qt::WindowFlags f = window_ ? window_->windowFlags() : Qt::WindowFlags();
    return !(f & Qt::CustomizeWindowHint) || (f & Qt::WindowCloseButtonHint);
}

QRect Frame::closeBox() const
{
    return QRect(width() - kStrip, 0, kStrip, kStrip);
}

void Frame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), kStrip), kStripColour);
    p.setPen(kTitleColour);
    QRect title(kTitleMargin, 0, width() - 2 * kTitleMargin, kStrip);
    if (closable()) {
        const QRect box = closeBox().adjusted(6, 6, -6, -6);
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        title.setRight(closeBox().left() - kTitleMargin);
    }
    const QString caption = window_ ? window_->windowTitle() : QString();
    p.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(caption, Qt::ElideRight, title.width()));
}

void Frame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (closable() && closeBox().contains(at)) {
        if (window_)
            window_->close();
        return;
    }
    grab_ = at;
    dragging_ = true;
    raise();
}

void Frame::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_ || !parentWidget())
        return;
    QPoint to = mapToParent(event->position().toPoint()) - grab_;
    // The strip stays on the screen, where it can be taken again.
    const QRect room = parentWidget()->rect();
    to.setX(std::clamp(to.x(), room.left() - width() + kStrip, room.right() - kStrip));
    to.setY(std::clamp(to.y(), room.top(), room.bottom() - kStrip));
    move(to);
}

void Frame::mouseReleaseEvent(QMouseEvent *)
{
    dragging_ = false;
}

void Frame::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click in the window that it left unhandled comes here too:
    // only the strip's own are the frame's.
    if (!window_ || event->button() != Qt::LeftButton || event->position().y() >= kStrip
        || (closable() && closeBox().contains(event->position().toPoint())))
        return;
    // One double-click can arrive twice (Qt 6.4 on a wlroots compositor
    // reports it for the second press and again for the next event): the
    // repeat within the double-click time would undo it.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (lastDoubleClick_.isValid() && lastDoubleClick_.elapsed() < interval)
        return;
    lastDoubleClick_.start();
    // A parked window comes back, as from a task bar.
    if (window_->windowState() & Qt::WindowMinimized) {
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        return;
    }
    // Otherwise the window hears the double-click on its strip as one on
    // itself, outside its client area: what it does then (the palette
    // parks itself) is its own business.
    QMouseEvent onWindow(QEvent::MouseButtonDblClick, event->position() - QPointF(0, kStrip),
                         event->globalPosition(), event->button(), event->buttons(),
                         event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(window_, &onWindow);
}

} // namespace platform::host
