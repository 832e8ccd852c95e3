// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/off_thread.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <memory>

namespace platform {

namespace {

// An application-modal window that never shows: while it is up the toolkit
// blocks every other window as under a modal message box (input and
// window-manager closes go nowhere), and nothing appears on the screen.
class InputBlocker
{
public:
    InputBlocker()
    {
        blocker_.setWindowModality(Qt::ApplicationModal);
        blocker_.setAttribute(Qt::WA_DontShowOnScreen);
        blocker_.show();
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~InputBlocker()
    {
        QApplication::restoreOverrideCursor();
        blocker_.hide();
    }
    InputBlocker(const InputBlocker &) = delete;
    InputBlocker &operator=(const InputBlocker &) = delete;

private:
    QWidget blocker_{nullptr, Qt::Tool | Qt::FramelessWindowHint};
};

} // namespace

bool runOffThread(const std::function<bool()> &work)
{
    bool result = false;
    // A new thread each time rather than a pooled one: a thread takes its
    // file access from the thread that creates it, when it is created.
    std::unique_ptr<QThread> thread(QThread::create([&result, &work] { result = work(); }));
    QEventLoop loop;
    // Queued to this thread: a quit that comes before the loop runs waits
    // for it.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    {
        InputBlocker blocker;
        thread->start();
        loop.exec();
        // The loop also ends when the whole program is told to: the work
        // still finishes first.
        thread->wait();
    }
    return result;
}

} // namespace platform
