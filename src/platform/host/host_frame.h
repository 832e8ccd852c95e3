// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/backend/window_arrangement.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

namespace platform::host {

// The frame of a window inside the host: a title strip of our own drawing
// above the window's client area, doing what a window manager's title bar
// does. Dragging the strip moves the window (unless it asked to stay where
// it is), a double-click on it recalls a parked window (only the strip of a
// parked window stays), and its close box closes it. A double-click on the
// strip is the frame's own, as on a window manager's title bar: the window
// never hears of it.
// The frame follows the window: shown, hidden, parked, moved and resized
// with it, and gone with it.
class Frame : public QWidget
{
public:
    // Height of the title strip, in pixels.
    static constexpr int kStrip = 20;

    Frame(QWidget *window, QWidget *host);

    QWidget *window() const { return window_; }

    // The frame the window asked for: an unmovable window keeps its strip
    // but a drag on it moves nothing; a window with a border alone has no
    // strip at all, its client area where it was.
    void setKind(WindowFrame kind);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void follow();
    void fitToWindow();
    void keepClientAt(QPoint wanted);
    QRect closeBox() const;
    bool closable() const;
    int strip() const { return strip_; }

    QPointer<QWidget> window_;
    QPoint grab_;        // where the strip was pressed, in frame pixels
    bool dragging_ = false;
    bool placing_ = false; // the frame is moving the window itself
    bool movable_ = true;
    int strip_ = kStrip; // the strip's height: none for a border alone
    QElapsedTimer lastDoubleClick_;
};

} // namespace platform::host
