// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace platform {

// A window timer: Interval in milliseconds, Enabled, and a tick handler.
// Ticks come from a precise timer, so a 1 ms interval gives close to 1000
// ticks a second while it is enabled.
class Timer : public QObject
{
    Q_OBJECT

public:
    explicit Timer(QObject *parent, int interval, bool enabled, std::function<void()> onTick);

    int Interval() const { return timer_.interval(); }
    void setInterval(int ms) { timer_.setInterval(ms); }
    bool Enabled() const { return timer_.isActive(); }
    void setEnabled(bool on);
    // Runs the tick handler now, as if the interval had elapsed.
    void tick();

    // A wakeup that comes late (a busy system) also runs the ticks that
    // were due meanwhile, up to `most` of them, so a drawing timer keeps
    // close to one tick per interval. 1, the default, runs one per wakeup.
    void setCatchUp(int most) { catchUp_ = most < 1 ? 1 : most; }

    // Handler runs so far, for benchmarks.
    qint64 tickCount() const { return ticks_; }

private:
    void timeout();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 dueNs_ = 0; // when the next tick is due, on clock_
    int catchUp_ = 1;
    qint64 ticks_ = 0;
    std::function<void()> onTick_;
};

} // namespace platform
