// The waiter of the user-interface thread: while the queue is empty it runs Qt's event dispatcher,
// so paint, input and Qt's own timers keep flowing inside GetMessageW and in nested loops.

#include "platform/display/message_waiter_qt.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

class QtMessageWaiter final : public IMessageWaiter {
public:
    QtMessageWaiter() : dispatcher_(QAbstractEventDispatcher::instance(QThread::currentThread())) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
    }

    void Wait(Deadline deadline) override {
        if (woken_.exchange(false)) {
            // Events may be waiting too: let Qt handle what is already there without blocking.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return;
        }
        if (deadline) {
            auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (remaining.count() <= 0) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                return;
            }
            // The timer only has to end the wait; its expiry needs no handler.
            timer_.start(static_cast<int>(std::min<long long>(remaining.count() + 1, 1 << 30)));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        timer_.stop();
        woken_ = false;
    }

    void Wake() override {
        woken_ = true;
        if (dispatcher_) dispatcher_->wakeUp();
    }

private:
    QAbstractEventDispatcher* dispatcher_;
    QTimer timer_;
    std::atomic<bool> woken_{false};
};

}  // namespace

std::unique_ptr<IMessageWaiter> MakeQtMessageWaiter() {
    return std::make_unique<QtMessageWaiter>();
}
