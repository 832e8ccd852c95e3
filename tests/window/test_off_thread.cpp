// SPDX-License-Identifier: GPL-3.0-or-later
// Work on a thread of its own while the windows stay alive: timers tick and
// windows repaint during it, input waits as under a modal message box, and
// the result comes only when the work has finished.

#include "platform/runtime/off_thread.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class Counted : public QWidget
{
public:
    std::atomic<int> paints{0};

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        ++paints;
    }
};

// Waits (on the work's thread) until `done` holds; false after 5 s.
template<typename Pred>
bool waitFor(Pred done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(OffThread, TimersAndPaintingGoOnWhileInputWaits)
{
    Counted window;
    window.resize(200, 100);
    auto *button = new QPushButton(QStringLiteral("x"), &window);
    button->setGeometry(10, 10, 80, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    std::atomic<int> ticks{0};
    std::atomic<bool> clicked{false};
    std::atomic<bool> modal{false};
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        window.update();
        if (ticks == 3) {
            // A real click on the button, as the window system sends it.
            modal = QApplication::activeModalWidget() != nullptr;
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 25));
            clicked = true;
        }
    });
    timer.start();

    const int paintsBefore = window.paints;
    const QThread *ui = QThread::currentThread();
    const QThread *worker = nullptr;
    bool sawTicks = false, sawPaints = false;
    const bool result = platform::runOffThread([&] {
        worker = QThread::currentThread();
        sawTicks = waitFor([&] { return ticks >= 5 && clicked; });
        sawPaints = waitFor([&] { return window.paints > paintsBefore; });
        return true;
    });
    timer.stop();

    EXPECT_TRUE(result);
    EXPECT_NE(worker, ui);
    EXPECT_TRUE(sawTicks) << "the timer did not tick during the work";
    EXPECT_TRUE(sawPaints) << "the window did not repaint during the work";
    EXPECT_TRUE(modal) << "the windows were not blocked during the work";
    EXPECT_EQ(clicks, 0) << "a click went through during the work";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Afterwards input goes through again.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 25));
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

TEST(OffThread, ReturnsTheWorksResultAfterItFinished)
{
    for (const bool answer : {true, false}) {
        std::atomic<bool> finished{false};
        const bool result = platform::runOffThread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            finished = true;
            return answer;
        });
        EXPECT_TRUE(finished);
        EXPECT_EQ(result, answer);
    }
    // Work that finishes before the loop even starts still returns.
    EXPECT_TRUE(platform::runOffThread([] { return true; }));
}

// A request to end the program while the work runs waits for the work.
TEST(OffThread, AnEndDuringTheWorkWaitsForIt)
{
    std::atomic<bool> finished{false};
    QTimer::singleShot(1, [] { QCoreApplication::exit(0); });
    const bool result = platform::runOffThread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
        return true;
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(finished);
}
