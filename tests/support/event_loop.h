// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <thread>

// Events for `span`, a millisecond apart, as a busy loop would see them;
// `each`, where given, runs before every look.
inline void runFor(std::chrono::milliseconds span, const std::function<void()> &each = {})
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count()) {
        if (each)
            each();
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // What fell due during the last sleep runs too.
    QApplication::processEvents();
}
