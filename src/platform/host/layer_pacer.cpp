// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/layer_pacer.h"

#include "platform/backend/frame_pacing.h"

#include <QWidget>

#include <chrono>
#include <utility>

namespace platform::host {

LayerPacer::LayerPacer(QWidget *host, std::function<void()> present)
    : host_(host)
    , present_(std::move(present))
{
    // One timeout presents once; without this the timer would go on presenting with nothing
    // changed.
    frameEnd_.setSingleShot(true);
    frameEnd_.setTimerType(Qt::PreciseTimer);
    // The timer, a member, is also the context: the connection ends with it, so `this` is not used
    // after destruction.
    QObject::connect(&frameEnd_, &QTimer::timeout, &frameEnd_, [this] { present_(); });
}

void LayerPacer::schedule()
{
    if (!holdsFrame(frameEnd_, lastPresented_, host_))
        present_();
}

void LayerPacer::retry()
{
    // Starting a running timer restarts its wait. The cast drops fractions: 16.7 ms waits 16.
    frameEnd_.start(
        int(std::chrono::duration_cast<std::chrono::milliseconds>(frameInterval(host_)).count()));
}

} // namespace platform::host
