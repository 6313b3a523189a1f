#pragma once
// The graph's events: a queue the application reads, a window notified by a posted message whenever
// an event is queued, and the default handling of EC_COMPLETE (one event once every renderer has
// finished). Every operation may be called from any thread.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "platform/graph/c_am_event.h"
#include "platform/graph/graph_types.h"

class GraphEventQueue {
public:
    GraphEventQueue();

    // From filters. EC_COMPLETE carries the finishing filter as param2.
    void Notify(long code, LONG_PTR param1, LONG_PTR param2);
    // E_ABORT when nothing arrives within msTimeout (negative: wait for ever).
    HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout);
    // E_ABORT when the graph has not completed (or aborted) within msTimeout.
    HRESULT WaitForCompletion(long msTimeout, long* code);
    void SetNotifyWindow(LONG_PTR window, long message, LONG_PTR instance);
    void SetDefaultHandling(long code, bool on);
    void SetNotifyFlags(long flags);
    long NotifyFlags();
    // Set while events are queued.
    CAMEvent* Handle() { return &queued_; }

    // The graph starts a stream with this many renderers to wait for (start, seek, stop).
    void ResetCompletion(int renderers);

private:
    struct Event {
        long code;
        LONG_PTR param1;
        LONG_PTR param2;
    };
    void Queue(const Event& e, std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Event> events_;  // guarded by mutex_
    CAMEvent queued_{true, false};
    HWND window_ = nullptr;        // guarded by mutex_
    UINT message_ = 0;             // guarded by mutex_
    LONG_PTR instance_ = 0;        // guarded by mutex_
    long notifyFlags_ = 0;         // guarded by mutex_
    bool handleComplete_ = true;   // guarded by mutex_
    int renderers_ = 0;            // guarded by mutex_
    std::set<LONG_PTR> finished_;  // guarded by mutex_
    bool completeSent_ = false;    // guarded by mutex_
    long completion_ = 0;          // guarded by mutex_; the code that ended the stream
};
