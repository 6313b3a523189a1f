#pragma once
// Where a source's clock started again, as in recordings joined end to end: for each restart, how
// far the timestamps after it move on so that the streams follow on from where they stood. One per
// source, shared by the timelines of its output streams, which meet each restart in turn: the first
// to meet it sets how far, and one that stood further on moves it on, so that no stream's frames
// after the restart overlap its own before it and the streams stay in step with each other as
// they were in the source. Used on the transcoder's thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

class FfClockRestarts {
public:
    // Restart number n (from 1, in the order a stream meets them) moves the timestamps after it
    // on by at least least (microseconds).
    void Meet(std::size_t n, std::int64_t least);
    // How far restart n moves the timestamps after it, in microseconds; 0 for n == 0 (before any
    // restart) and for a restart no stream has met.
    std::int64_t Shift(std::size_t n) const;

private:
    std::vector<std::int64_t> shifts_;  // restart n at n - 1
};
