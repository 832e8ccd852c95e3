#pragma once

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

private:
    QTimer timer_;
    std::function<void()> onTick_;
};

} // namespace platform
