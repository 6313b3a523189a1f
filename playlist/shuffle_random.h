#pragma once

#include <cstdint>

// The random draw of shuffle play: a linear congruential generator with one state per thread,
// starting at 1 and never seeded, so a run repeats the order of the previous one when the same
// calls are made. Values lie in 0..32767.
class ShuffleRandom {
public:
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

    // The calling thread's generator.
    static ShuffleRandom& ForThisThread() {
        thread_local ShuffleRandom random;
        return random;
    }

private:
    std::uint32_t state_ = 1;
};
