#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace test {

// A FIFO for a test that a reader must never wait on. Should a reader still be waiting on it when
// the guard's deadline has passed, a writer opens and closes it, so that the reader sees an empty
// file and goes on: the test then fails on WasReleased() instead of hanging.
class HeldFifo {
public:
    // Makes the FIFO at path (throws std::runtime_error when it cannot).
    HeldFifo(std::filesystem::path path, std::chrono::seconds deadline = std::chrono::seconds(60));
    ~HeldFifo();
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Whether a reader waited past the deadline.
    bool WasReleased() const;

private:
    void Watch(std::chrono::seconds deadline);

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool released_ = false;
    std::thread watcher_;
};

}  // namespace test
