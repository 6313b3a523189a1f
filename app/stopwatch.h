#pragma once

#include <cstdint>

// Milliseconds of a monotonic tick, accumulated across readings. Not thread-safe: one owner.
class Stopwatch {
public:
    // Ignored once started.
    void Start();
    // 0 until started.
    std::uint64_t ElapsedMs();

private:
    std::uint64_t accumulated_ = 0;
    std::uint64_t lastTick_ = 0;
    bool notStarted_ = true;
};

// Milliseconds since an arbitrary fixed point; never goes backwards.
std::uint64_t GetTickCount64();
std::uint32_t GetTickCount();
