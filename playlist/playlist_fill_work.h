#pragma once

#include "playlist/playlist_item.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One job's worker of the adding component and what it shares with the main thread: the stop
// flag, the items it hands over and the sign that it has ended. The worker thread holds the object
// too, so whoever stops waiting for it (a closed dialog, the program going down) leaves it nothing
// freed: a worker caught in a call that does not return ends on its own, or with the process.
class PlaylistFillWork {
public:
    // Runs body on a thread of its own; body hands its items over through HandOver. No exception
    // leaves the thread: one is logged and the job ends with nothing handed over. done runs on the
    // worker after body, before the work counts as ended. Null when no thread can be made.
    static std::shared_ptr<PlaylistFillWork> Start(std::function<void(PlaylistFillWork&)> body,
                                                   std::function<void()> done);

    void RequestStop() { stop_ = true; }
    bool StopRequested() const { return stop_; }
    // Waits at most timeout for the worker to end; true when it has.
    bool WaitEnded(std::chrono::milliseconds timeout) const;
    bool HasEnded() const;

    // Worker side: appends the job's items and marks them handed over.
    void HandOver(std::vector<PlaylistItemPtr>& items);
    // Main thread: the items handed over so far, and whether the hand-over happened.
    bool GetHandedOver(std::vector<PlaylistItemPtr>& items) const;
    // Worker side: one more item found at path, for the progress shown before the hand-over.
    void CountFound(const std::wstring& path);
    // Main thread: how many items were counted found, and the path of the last one.
    std::size_t GetFound(std::wstring& lastPath) const;

private:
    PlaylistFillWork() = default;

    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable endedChanged_;
    std::vector<PlaylistItemPtr> results_;  // guarded by mutex_
    bool handedOver_ = false;               // guarded by mutex_
    bool ended_ = false;                    // guarded by mutex_
    std::size_t found_ = 0;                 // guarded by mutex_
    std::wstring lastFound_;                // guarded by mutex_
};
