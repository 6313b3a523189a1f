/*
 * Builds an event object from one mutex and one condition variable: Set, Reset and Pulse change
 * the state under the mutex, and Wait sleeps until it finds the event set or the pulse count
 * moved.
 */
#include "platform/graph/c_am_event.h"

#include <chrono>

CAMEvent::CAMEvent(bool manualReset, bool initiallySet)
    : manualReset_(manualReset), set_(initiallySet) {}

void CAMEvent::Set() {
    std::lock_guard lock(mutex_);
    set_ = true;
    if (manualReset_) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
}

void CAMEvent::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

void CAMEvent::Pulse() {
    std::lock_guard lock(mutex_);
    // Waiters compare the pulse count, so each one that was waiting wakes even though the event
    // is reset again before it runs.
    ++pulses_;
    set_ = false;
    changed_.notify_all();
}

bool CAMEvent::Wait(DWORD timeoutMs) {
    std::unique_lock lock(mutex_);
    const std::uint64_t pulsesBefore = pulses_;
    auto ready = [&] { return set_ || pulses_ != pulsesBefore; };
    bool woken = true;
    ++waiting_;
    if (timeoutMs == 0xFFFFFFFFu) {
        changed_.wait(lock, ready);
    } else {
        woken = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    --waiting_;
    // An auto-reset event is taken here, still under the mutex, so one Set lets one Wait through.
    // A waiter woken by Pulse alone finds set_ false and has nothing to take.
    if (woken && set_ && !manualReset_) {
        set_ = false;
    }
    return woken;
}

int CAMEvent::Waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
}
