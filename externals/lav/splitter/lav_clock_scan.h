#pragma once
// The timeline of a file whose clock may start again mid-file (transport and program streams,
// chained Ogg), read from end to end on a thread of its own while the file plays: the source's
// clock (app/source_clock.h) places every packet as streaming does, and the scan keeps where the
// pictures' key frames lie on the timeline and in the file, and how long the timeline is. A
// recording joined from parts plays them one after the other; its length and its seeks follow
// that timeline, which the demuxer's own (each part's times over again) does not.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "externals/lav/splitter/lav_demuxer.h"

class LavClockScan {
public:
    // A place to start reading from: a key frame's (or, without pictures, a sound packet's)
    // position in the file, its time on the timeline (media time: 100 ns from the container's
    // start), and the clock's shift there.
    struct Point {
        int64_t position = 0;
        REFERENCE_TIME time = 0;
        REFERENCE_TIME shift = 0;
    };

    // Reads the file as LavDemuxer::Open does, with a demuxer of its own; read must be safe
    // beside the streaming demuxer's reads.
    LavClockScan(std::string name, int64_t size, LavReadAt read);
    // Stops the reading and waits for it.
    ~LavClockScan();
    LavClockScan(const LavClockScan&) = delete;
    LavClockScan& operator=(const LavClockScan&) = delete;

    // The last place at or before time, waiting for the reading to get that far; none when the
    // reading found none (it failed, or the file holds no pictures or sound). Any thread.
    std::optional<Point> PlaceOf(REFERENCE_TIME time);
    // The timeline's length once the whole file was read and its clock started again or jumped;
    // -1 before, and for a file whose clock runs through. Any thread.
    REFERENCE_TIME Duration();

private:
    void Run();
    void Scan();

    const std::string name_;
    const int64_t size_;
    const LavReadAt read_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    std::vector<Point> points_;
    REFERENCE_TIME reached_ = 0;  // media time read so far
    REFERENCE_TIME duration_ = -1;
    int breaks_ = 0;
    bool done_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
