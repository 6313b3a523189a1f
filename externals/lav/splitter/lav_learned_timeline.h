#pragma once
// The timeline of a file whose clock may start again mid-file (transport and program streams,
// chained Ogg), as playing it has learned so far: where the pictures' key frames (without
// pictures, sound every half second) lie in the file and on the timeline, with the clock's shift
// there, and how far the timeline reaches. The streaming's own reading teaches it, from the
// file's start or from a place learned before, so that what it holds runs on without a hole; a
// reading that starts beyond it (where the demuxer's times, or an estimate, put it) teaches
// nothing. A joined recording's length and its seeks follow the learned timeline as far as it
// reaches; the demuxer's own (each part's times over again) only beyond. Any thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/graph/com_base.h"

// Where a reading of the file starts.
struct LavReadFrom {
    enum class Way {
        // The demuxer's own seek, by the file's times; the clock starts at no shift.
        ByTime,
        // A learned place: the file's position, the clock's shift there.
        ByPosition,
        // A position estimated from what was learned; the clock is shifted so that the first
        // packet read lands at time.
        ByEstimate,
    };
    Way way = Way::ByTime;
    // Media time: 100 ns from the container's start.
    REFERENCE_TIME time = 0;
    int64_t position = 0;
    REFERENCE_TIME shift = 0;
    // What the reading places extends the learned timeline.
    bool learns = false;
};

class LavLearnedTimeline {
public:
    // A place to start reading from: a packet's position in the file, its media time, and the
    // clock's shift there.
    struct Point {
        int64_t position = 0;
        REFERENCE_TIME time = 0;
        REFERENCE_TIME shift = 0;
    };

    // A reading that learns placed a packet ending at end (media time); restarted: its clock
    // started again on the way.
    void Reach(REFERENCE_TIME end, bool restarted);
    // A reading that learns placed a place to start from; kept when it lies beyond those kept.
    void Mark(const Point& point);
    // A reading that learns met the file's end: the timeline ends at end (media time).
    void Ended(REFERENCE_TIME end);

    // Where to read from for a seek to time, in a file of size bytes.
    LavReadFrom From(REFERENCE_TIME time, int64_t size) const;
    // The timeline's length: once the file's end was learned and the clock started again on the
    // way, the learned one; else the longer of the demuxer's and what was learned.
    REFERENCE_TIME Length(REFERENCE_TIME demuxerDuration) const;

private:
    mutable std::mutex mutex_;
    // Guarded by mutex_. In the order of their times and positions.
    std::vector<Point> points_;
    REFERENCE_TIME reached_ = -1;
    std::optional<REFERENCE_TIME> end_;
    bool restarted_ = false;
};
