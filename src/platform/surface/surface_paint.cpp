// SPDX-License-Identifier: GPL-3.0-or-later
// Painting a surface: what it shows, copied into the window for the area Qt
// asks for.
#include "platform/surface/surface.h"

#include "platform/pixels/parallel_copy.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>

namespace platform {

namespace {

// From this many pixels a repaint is copied on several threads: a 1080p
// screen has two million.
constexpr std::int64_t kParallelPaintPixels = 1 << 20;

} // namespace

void Surface::paintEvent(QPaintEvent *event)
{
    if (windowPresenter_) {
        presentRegion(event->region());
        return;
    }
    // Shown elsewhere, below the window: the window stays clear here.
    if (presenter_) {
        pendingRepaint_ -= toDevice(event->region());
        return;
    }
    QPainter p(this);
    const QImage img = screenImage();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Each rectangle under a clip of its own: under the clip of a region of
    // many rectangles the painter hands even a thin band, row by row, to its
    // worker threads, which costs far more than copying the band.
    QImage *buffer = windowBuffer();
    const double s = scale();
    auto shown = [s](const QRect &d) {
        return QRectF(d.x() / s, d.y() / s, d.width() / s, d.height() / s);
    };
    for (const QRect &logical : event->region()) {
        // The device pixels the rectangle touches, painted whole.
        const QRect r = toDevice(QRegion(logical)).boundingRect();
        p.setClipRect(shown(r));
        const QRect inside = r.intersected(img.rect());
        // A large area goes straight into the window's buffer on several
        // threads. The first paint of a full-screen window writes into a
        // buffer fresh from the system, and its cost is then the system
        // handing out the buffer's pages, one fault per page, not the copy;
        // several threads take those faults side by side.
        const bool large = std::int64_t(inside.width()) * inside.height() >= kParallelPaintPixels;
        bool copied = false;
        if (buffer && !inside.isEmpty()) {
            if (large) {
                copied = copyPixelsInParallel(*buffer, img, inside);
            } else if (s != 1.0 && buffer->format() == img.format()) {
                // On a scaled screen the painter takes its scaling path even
                // for a copy of one device pixel to one: copied directly.
                raster::copyRegion(*buffer, img, QRegion(inside));
                copied = true;
            }
        }
        if (!inside.isEmpty() && !copied)
            p.drawImage(shown(inside), img, QRectF(inside));
        const QRegion outside = QRegion(r).subtracted(QRegion(inside));
        for (const QRect &o : outside)
            p.fillRect(shown(o), toQColor(backColor_));
    }
    pendingRepaint_ -= toDevice(event->region());
}

QImage *Surface::windowBuffer()
{
    // Only a window paints its own pixels at the same place in the buffer; a
    // child is somewhere inside it. The buffer holds the window's device
    // pixels (at a fractional scale possibly one more, past the screen's
    // edge, where Qt rounds the logical size up).
    if (!isWindow())
        return nullptr;
    QBackingStore *store = backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    const QSize need = deviceSize();
    const QSize extra = image->size() - need;
    const bool holds = extra.width() >= 0 && extra.height() >= 0 && extra.width() <= 1
        && extra.height() <= 1;
    return image->devicePixelRatio() == scale() && holds ? image : nullptr;
}

void Surface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (buffers_.hasImage())
        fitBuffers();
}

} // namespace platform
