#include "tests/support/held_fifo.h"

#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

HeldFifo::HeldFifo(std::filesystem::path path, std::chrono::seconds deadline)
    : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO at " + path_.string());
    watcher_ = std::thread([this, deadline] { Watch(deadline); });
}

HeldFifo::~HeldFifo() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    watcher_.join();
}

bool HeldFifo::WasReleased() const {
    std::lock_guard lock(mutex_);
    return released_;
}

void HeldFifo::Watch(std::chrono::seconds deadline) {
    std::unique_lock lock(mutex_);
    if (done_.wait_for(lock, deadline, [this] { return finished_; })) return;
    // Past the deadline every waiting reader is let go, for as long as the test runs.
    while (!done_.wait_for(lock, std::chrono::milliseconds(50), [this] { return finished_; })) {
        // Opening for writing without blocking succeeds only while a reader has the FIFO open.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        released_ = true;
        ::close(fd);
    }
}

}  // namespace test
