// SPDX-License-Identifier: GPL-3.0-or-later
// A picture box's border: a frame widget in the box's place that holds the
// box's surface as its client area.
#include "platform/backend/event_watch.h"
#include "platform/runtime/controls.h"
#include "platform/surface/surface.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The toolkit's border is 2 pixels at 96 dpi (1440 twips per inch): 30
// twips, as many logical pixels as that at any other dpi.
constexpr double kBorderTwips = 30;

// The border's outer ring: the surface lies inside it and paints over the
// rest. Presses on the border belong to the box but reach none of its
// handlers, nor the container's.
class PictureBoxFrame : public QWidget
{
public:
    PictureBoxFrame(PictureBox *box, int width)
        : QWidget(box->parentWidget())
        , width_(width)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The desktop's 3-D colours, not the colours of the window it is on
        // (a palette's back colour is its window colour).
        setPalette(QGuiApplication::palette());
    }

    // The client area for this outer size.
    QSize clientSize() const
    {
        return (size() - QSize(2 * width_, 2 * width_)).expandedTo(QSize(0, 0));
    }

protected:
    QPaintEngine *paintEngine() const override
    {
        return paintedOnScreen(this) ? nullptr : QWidget::paintEngine();
    }

    void paintEvent(QPaintEvent *) override
    {
        // The two-line sunken panel: shadow and dark shadow above and to
        // the left, light and highlight below and to the right. Filled in
        // logical pixels, so that on a scaled screen each line is as wide
        // as a logical pixel (Qt's own panel draws hairlines, one device
        // pixel wide).
        QPainter p(this);
        const QPalette &pal = palette();
        const int outerLine = std::max(1, width_ / 2);
        ring(p, rect(), outerLine, pal.color(QPalette::Dark), pal.color(QPalette::Light));
        ring(p, rect().adjusted(outerLine, outerLine, -outerLine, -outerLine), width_ - outerLine,
             pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));
    }

    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }

private:
    // A band `thick` pixels wide along the edges of `r`.
    static void ring(QPainter &p, const QRect &r, int thick, const QColor &topLeft,
                     const QColor &bottomRight)
    {
        if (thick <= 0 || r.isEmpty())
            return;
        p.fillRect(QRect(r.left(), r.top(), r.width(), thick), topLeft);
        p.fillRect(QRect(r.left(), r.top(), thick, r.height()), topLeft);
        p.fillRect(QRect(r.left(), r.bottom() - thick + 1, r.width(), thick), bottomRight);
        p.fillRect(QRect(r.right() - thick + 1, r.top(), thick, r.height()), bottomRight);
    }

    int width_;
};

int borderWidthAtThisDpi()
{
    return std::max(1, int(std::lround(kBorderTwips / screenTwipsPerPixel())));
}

} // namespace

void PictureBox::setBorder(bool on)
{
    if (on == border())
        return;
    if (!on) {
        QWidget *frame = std::exchange(frame_, nullptr);
        const QRect outer = frame->geometry();
        setParent(frame->parentWidget());
        setGeometry(outer);
        setVisible(!frame->isHidden());
        delete frame;
        return;
    }
    const int w = borderWidthAtThisDpi();
    const QRect outer = geometry();
    const bool hidden = isHidden();
    auto *frame = new PictureBoxFrame(this, w);
    frame_ = frame;
    frame->setGeometry(outer);
    frame->stackUnder(this); // the box's place among its siblings
    setParent(frame);
    move(w, w);
    resize(frame->clientSize());
    setVisible(!hidden);
    frame->setVisible(!hidden);
    // The border shows and hides with the box.
    onEvents(this, {QEvent::ShowToParent, QEvent::HideToParent}, frame, [frame](QEvent *event) {
        frame->setVisible(event->type() == QEvent::ShowToParent);
    });
}

void PictureBox::sizeSet()
{
    if (!frame_)
        return;
    // The outer size follows the client's, and the client stays inside the
    // border.
    const int w = borderWidth();
    if (pos() != QPoint(w, w))
        move(w, w);
    const QSize outerSize = size() + QSize(2 * w, 2 * w);
    if (frame_->size() != outerSize)
        frame_->resize(outerSize);
}

void PictureBox::fitToFrame()
{
    const QSize client = static_cast<PictureBoxFrame *>(frame_)->clientSize();
    if (size() != client)
        resize(client);
}

int PictureBox::borderWidth() const
{
    return frame_ ? borderWidthAtThisDpi() : 0;
}

void PictureBox::placeClientAt(const QPoint &logical)
{
    const int w = borderWidth();
    outer()->move(logical - QPoint(w, w));
}

QWidget *outerOf(QWidget *control)
{
    auto *box = qobject_cast<PictureBox *>(control);
    return box ? box->outer() : control;
}

const QWidget *outerOf(const QWidget *control)
{
    const auto *box = qobject_cast<const PictureBox *>(control);
    return box ? box->outer() : control;
}

} // namespace platform
