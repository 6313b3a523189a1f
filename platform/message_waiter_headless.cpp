/*
 * Blocks a thread on a condition variable until a flag is set or the deadline passes; the flag
 * remembers a wake that comes before the wait.
 */
#include "platform/message_waiter.h"

#include <condition_variable>
#include <mutex>

namespace {

class HeadlessMessageWaiter final : public IMessageWaiter {
public:
    void Wait(Deadline deadline) override {
        std::unique_lock lock(mutex_);
        if (deadline) cv_.wait_until(lock, *deadline, [this] { return woken_; });
        else cv_.wait(lock, [this] { return woken_; });
        // Cleared after a timeout too; several wakes before one wait count as one.
        woken_ = false;
    }

    void Wake() override {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        cv_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
};

}  // namespace

std::unique_ptr<IMessageWaiter> MakeHeadlessMessageWaiter() {
    return std::make_unique<HeadlessMessageWaiter>();
}
