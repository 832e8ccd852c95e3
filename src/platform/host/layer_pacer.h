// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class QWidget;

namespace platform::host {

// When a layer's next frame goes out: at most once per display frame of the
// host, the first change after a pause at once. A pointer at 1 kHz changes
// a layer many times per frame; what changed gathers in the layer and goes
// out together when `present` runs.
class LayerPacer
{
public:
    LayerPacer(QWidget *host, std::function<void()> present);

    // Something changed: presents now when a frame has passed since the last
    // one went out, else at that frame's end (already timed, it stays so).
    void schedule();

    // The frame could not go out (the host's surface not made yet, or every
    // buffer still with the compositor): the next frame tries again.
    void retry();

    // A frame goes out now: the next one waits a frame from here.
    void presented() { lastPresented_.start(); }

    // No frame is held any more.
    void stop() { frameEnd_.stop(); }

private:
    QWidget *host_;
    std::function<void()> present_;
    QTimer frameEnd_;
    QElapsedTimer lastPresented_;
};

} // namespace platform::host
