#include "app/stopwatch.h"

#include <chrono>

std::uint64_t GetTickCount64() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(GetTickCount64()); }

void Stopwatch::Start() {
    if (!notStarted_) return;
    lastTick_ = GetTickCount64();
    notStarted_ = false;
}

std::uint64_t Stopwatch::ElapsedMs() {
    if (notStarted_) return 0;
    std::uint64_t now = GetTickCount64();
    // The 64-bit monotonic tick never wraps, so a reading below the last one is simply ignored.
    if (now >= lastTick_) accumulated_ += now - lastTick_;
    lastTick_ = now;
    return accumulated_;
}
