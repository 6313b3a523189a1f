#pragma once
// An event object: manual-reset (stays set until Reset) or auto-reset (one waiter takes it).
// Every operation may be called from any thread. Events passed between filters as a HANDLE are
// the platform's (CreateEventW/SetEvent); this one stays inside a filter.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/win_types.h"

class CAMEvent {
public:
    explicit CAMEvent(bool manualReset = false, bool initiallySet = false);
    CAMEvent(const CAMEvent&) = delete;
    CAMEvent& operator=(const CAMEvent&) = delete;

    void Set();
    void Reset();
    // Releases every thread waiting now and leaves the event reset.
    void Pulse();
    // True when the event was set (or pulsed) within timeoutMs; INFINITE (0xFFFFFFFF) waits for
    // ever.
    bool Wait(DWORD timeoutMs = 0xFFFFFFFFu);
    // True when set, without waiting (takes an auto-reset event).
    bool Check() { return Wait(0); }
    // How many threads wait on the event now.
    int Waiting();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool manualReset_;
    bool set_;                  // guarded by mutex_
    std::uint64_t pulses_ = 0;  // guarded by mutex_
    int waiting_ = 0;           // guarded by mutex_
};
