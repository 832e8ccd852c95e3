// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegion>

#include <functional>

class QImage;
class QWidget;

namespace platform::host {

// Takes the painting of a window framed inside the host (its title strip,
// the window and every control in it) away from the host's buffer: what the
// toolkit would repaint of any of them is told to `changed` instead, and
// drawn on request into a picture of the frame's own (its layer's buffer).
//
// Why: a caret blinking in a text box of the save dialog would otherwise
// repaint the host twice a second, and while the compositor still holds the
// host's last buffer (sway's software renderer does) the toolkit first
// copies the whole of it, a whole screen of pixels, into the one it paints
// next. Drawn into the frame's own small buffers, a blink costs the text
// box's area.
//
// The controls still take their input in the host as before; only their
// painting goes elsewhere.
class FramePaint : public QObject
{
public:
    // `changed` is told every area (device pixels of `frame`, at `scale`
    // device pixels per logical pixel) where what the frame shows changed.
    FramePaint(QWidget *frame, int scale, std::function<void(const QRegion &)> changed);
    // The frame's controls are painted by the toolkit again.
    ~FramePaint() override;

    // Draws `area` (device pixels of the frame) of the frame into `target`,
    // which holds the frame's device pixels: transparent first, then the
    // frame and its controls as the toolkit paints them into the host.
    void draw(QImage &target, const QRegion &area);

    // While one of these lives, every framed control paints as any widget
    // does (into a picture of the host, for a grab of all it shows).
    class Painting
    {
    public:
        Painting();
        ~Painting();
        Painting(const Painting &) = delete;
        Painting &operator=(const Painting &) = delete;
    };

private:
    void take(QWidget *widget);
    void takeTree(QWidget *widget);
    QRect placeOf(const QWidget *widget) const;
    void setOnScreen(bool on);

    QWidget *frame_;
    int scale_;
    std::function<void(const QRegion &)> changed_;
    QList<QPointer<QWidget>> taken_;
};

} // namespace platform::host
