// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

namespace platform::host {

// The frame of a window inside the host: a title strip of our own drawing
// above the window's client area, doing what a window manager's title bar
// does. Dragging the strip moves the window, a double-click on it reaches
// the window as a double-click outside its client area (the palette parks
// itself: only the strip stays) or recalls a parked window, and its close
// box closes it.
// The frame follows the window: shown, hidden, parked, moved and resized
// with it, and gone with it.
class Frame : public QWidget
{
public:
    // Height of the title strip, in pixels.
    static constexpr int kStrip = 20;

    Frame(QWidget *window, QWidget *host);

    QWidget *window() const { return window_; }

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

    QPointer<QWidget> window_;
    QPoint grab_;        // where the strip was pressed, in frame pixels
    bool dragging_ = false;
    bool placing_ = false; // the frame is moving the window itself
    QElapsedTimer lastDoubleClick_;
};

} // namespace platform::host
