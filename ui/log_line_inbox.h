#pragma once

#include <mutex>
#include <string>
#include <vector>

// Hands log lines from any thread to the main thread in their arrival order. Post answers whether
// the inbox was empty before, so that the poster wakes the main thread once per batch.
class LogLineInbox {
public:
    // Any thread.
    bool Post(std::wstring line);
    // Main thread: every waiting line, oldest first.
    std::vector<std::wstring> TakeAll();

private:
    std::mutex mutex_;
    std::vector<std::wstring> lines_;
};
