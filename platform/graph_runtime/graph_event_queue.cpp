/*
 * Collects events from filters and hands them out in order of arrival. Notify merges the
 * renderers' EC_COMPLETE reports into one event, and Queue stores an event, wakes waiting threads
 * and posts to the window. GetEvent consumes events, while WaitForCompletion watches a separate
 * completion code, so neither takes anything from the other. ResetCompletion has to run before a
 * new stream, or the previous code would end the next wait at once.
 */
#include "platform/graph_runtime/graph_event_queue.h"

#include <chrono>

#include "platform/win_user.h"

namespace {

constexpr long kNoNotify = 0x1;  // AM_MEDIAEVENT_NONOTIFY

}  // namespace

GraphEventQueue::GraphEventQueue() = default;

void GraphEventQueue::Notify(long code, LONG_PTR param1, LONG_PTR param2) {
    std::unique_lock lock(mutex_);
    if (code == EC_COMPLETE && handleComplete_) {
        // With 2 renderers the first report makes the size 1 and is held back; the second makes it
        // 2 and sends the event. Being a set, it counts a filter that reports twice once.
        finished_.insert(param2);
        if (completeSent_ || static_cast<int>(finished_.size()) < renderers_) {
            return;
        }
        completeSent_ = true;
        Queue({EC_COMPLETE, S_OK, 0}, lock);
        return;
    }
    Queue({code, param1, param2}, lock);
}

// Takes the caller's lock held and returns with it released.
void GraphEventQueue::Queue(const Event& e, std::unique_lock<std::mutex>& lock) {
    if (e.code == EC_COMPLETE || e.code == EC_ERRORABORT || e.code == EC_USERABORT) {
        completion_ = e.code;
    }
    events_.push_back(e);
    queued_.Set();
    arrived_.notify_all();
    HWND window = window_;
    UINT message = message_;
    LONG_PTR instance = instance_;
    // The flag stops only the window message; the event is still queued and waiters still wake.
    bool post = window && !(notifyFlags_ & kNoNotify);
    lock.unlock();
    // Posts from copies, outside the mutex, so the window system is not called with the queue
    // locked.
    if (post) {
        PostMessageW(window, message, 0, static_cast<LPARAM>(instance));
    }
}

HRESULT GraphEventQueue::GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) {
    if (!code || !param1 || !param2) {
        return E_POINTER;
    }
    std::unique_lock lock(mutex_);
    auto ready = [&] { return !events_.empty(); };
    // A timeout of 0 polls: it returns an event already queued, or E_ABORT.
    if (msTimeout < 0) {
        arrived_.wait(lock, ready);
    } else if (!arrived_.wait_for(lock, std::chrono::milliseconds(msTimeout), ready)) {
        return E_ABORT;
    }
    Event e = events_.front();
    events_.pop_front();
    if (events_.empty()) {
        // Reset under the same mutex as Set in Queue, so an event arriving now cannot have its
        // signal lost.
        queued_.Reset();
    }
    *code = e.code;
    *param1 = e.param1;
    *param2 = e.param2;
    return S_OK;
}

HRESULT GraphEventQueue::WaitForCompletion(long msTimeout, long* code) {
    if (!code) {
        return E_POINTER;
    }
    std::unique_lock lock(mutex_);
    auto ready = [&] { return completion_ != 0; };
    if (msTimeout < 0) {
        arrived_.wait(lock, ready);
    } else if (!arrived_.wait_for(lock, std::chrono::milliseconds(msTimeout), ready)) {
        *code = 0;
        return E_ABORT;
    }
    *code = completion_;
    // The code is left in place, so further calls return it too.
    return S_OK;
}

void GraphEventQueue::SetNotifyWindow(LONG_PTR window, long message, LONG_PTR instance) {
    std::lock_guard lock(mutex_);
    window_ = reinterpret_cast<HWND>(window);
    message_ = static_cast<UINT>(message);
    instance_ = instance;
}

void GraphEventQueue::SetDefaultHandling(long code, bool on) {
    std::lock_guard lock(mutex_);
    if (code == EC_COMPLETE) {
        handleComplete_ = on;
    }
}

void GraphEventQueue::SetNotifyFlags(long flags) {
    std::lock_guard lock(mutex_);
    notifyFlags_ = flags;
}

long GraphEventQueue::NotifyFlags() {
    std::lock_guard lock(mutex_);
    return notifyFlags_;
}

// Events already queued stay there for GetEvent.
void GraphEventQueue::ResetCompletion(int renderers) {
    std::lock_guard lock(mutex_);
    renderers_ = renderers;
    finished_.clear();
    completeSent_ = false;
    completion_ = 0;
}
