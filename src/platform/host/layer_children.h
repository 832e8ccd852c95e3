// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegion>

#include <functional>

class QImage;
class QWidget;

namespace platform {
class Surface;
}

namespace platform::host {

// The child controls of a surface shown on a layer (the eraser's picture
// and the text label on the canvas), drawn into the layer's own buffers over
// the surface's picture as they go out, as the X11 presenter draws them over
// a window's picture.
//
// Why: drawn by the toolkit, a child lies in the host window's buffer, and
// every move of it repaints that buffer and sends it to the compositor;
// while the compositor still holds the last one (sway's software renderer
// does), the toolkit first copies the whole of it, a whole screen of pixels,
// at every frame of a drag. Drawn here, a move changes two small rectangles
// of the layer's next frame, the place left and the place taken, in the very
// frame that shows the surface's picture restored where the child was. (A
// sub-surface of its own would be moved by the compositor, but the move would
// take effect with the layer's next frame all the same, and it would need
// buffers and a place among the layers of its own.)
//
// The surface and its children then paint on the screen as far as the
// toolkit knows: what it would repaint of them comes to them, never to the
// host's buffer.
class LayerChildren : public QObject
{
public:
    // `changed` is told every area (device pixels of `surface`) where what
    // the children show changed.
    LayerChildren(Surface *surface, std::function<void(const QRegion &)> changed);
    // The children are painted by the toolkit again.
    ~LayerChildren() override;

    // Draws the visible children over `area` (device pixels of the surface)
    // of `target`, which holds the surface's `picture` there.
    void drawOver(const QImage &picture, QImage &target, const QRegion &area);

    // A child surface that goes on a layer of its own is left to it.
    void release(Surface *child);

private:
    void take(QWidget *child);
    void takeSurface(Surface *child);
    void takeControl(QWidget *child);
    void drawSurface(Surface *child, QImage &target, const QRegion &inside) const;
    void drawControl(QWidget *child, const QImage &picture, QImage &target,
                     const QRegion &inside);
    // Device pixels per logical pixel of the surface's layer.
    int scale() const;
    // Where a child lies, in device pixels of the surface.
    QRect placeOf(const QWidget *child) const;
    QRect placeOf(const QRect &logical) const;
    void changedAt(const QRegion &device);

    Surface *surface_;
    std::function<void(const QRegion &)> changed_;
    QList<QPointer<QWidget>> children_;
    QWidget *rendering_ = nullptr; // a control being drawn into a buffer
};

} // namespace platform::host
