#pragma once
// A mutex that knows, where asserts are on, whether the calling thread holds it: code written for
// callers that hold the lock asserts so. Where asserts are off it is the plain mutex. Usable with
// std::lock_guard and std::unique_lock (not with std::condition_variable, which needs std::mutex).

#include <mutex>
#ifndef NDEBUG
#include <atomic>
#include <thread>
#endif

template <class Mutex>
class OwnedLock {
public:
    void lock() {
        mutex_.lock();
        Took();
    }
    bool try_lock() {
        if (!mutex_.try_lock()) {
            return false;
        }
        Took();
        return true;
    }
    void unlock() {
#ifndef NDEBUG
        if (--depth_ == 0) {
            owner_.store(std::thread::id());
        }
#endif
        mutex_.unlock();
    }
#ifndef NDEBUG
    // For asserts only: whether the calling thread holds the lock.
    bool HeldByThisThread() const { return owner_.load() == std::this_thread::get_id(); }
#endif

private:
    void Took() {
#ifndef NDEBUG
        if (depth_++ == 0) {
            owner_.store(std::this_thread::get_id());
        }
#endif
    }

    Mutex mutex_;
#ifndef NDEBUG
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // changed only by the thread that holds the lock
#endif
};

using OwnedMutex = OwnedLock<std::mutex>;
