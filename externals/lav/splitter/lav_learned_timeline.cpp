#include "externals/lav/splitter/lav_learned_timeline.h"

#include <algorithm>
#include <cmath>

void LavLearnedTimeline::Reach(REFERENCE_TIME end, bool restarted) {
    std::lock_guard lock(mutex_);
    reached_ = std::max(reached_, end);
    restarted_ = restarted_ || restarted;
}

void LavLearnedTimeline::Mark(const Point& point) {
    std::lock_guard lock(mutex_);
    // A reading from a learned place goes over what was learned before it gets further.
    if (!points_.empty() &&
        (point.time <= points_.back().time || point.position <= points_.back().position)) {
        return;
    }
    points_.push_back(point);
}

void LavLearnedTimeline::Ended(REFERENCE_TIME end) {
    std::lock_guard lock(mutex_);
    reached_ = std::max(reached_, end);
    end_ = end;
}

LavReadFrom LavLearnedTimeline::From(REFERENCE_TIME time, int64_t size) const {
    std::lock_guard lock(mutex_);
    LavReadFrom from;
    from.time = time;
    // The file's start is always where a reading learns from.
    if (time <= reached_ || time <= 0) {
        from.way = LavReadFrom::Way::ByPosition;
        from.learns = true;
        auto after = std::upper_bound(points_.begin(), points_.end(), time,
                                      [](REFERENCE_TIME t, const Point& p) { return t < p.time; });
        // Up to the second place learned, from the file's start, where the clock starts: the
        // first key frame may be stored after sound of its time.
        if (after - points_.begin() > 1) {
            const Point& place = *(after - 1);
            from.position = place.position;
            from.shift = place.shift;
        }
        return from;
    }
    if (!restarted_ || points_.size() < 2) {
        // Where the clock never started again, the demuxer's times are the timeline's.
        return from;
    }
    // Beyond what was learned, in a file whose clock started again: the demuxer's times repeat
    // each part's, so the position is estimated at the rate the learned part holds. It is an
    // estimate: the rate varies through the file, and where the clock starts again further on
    // is unknown until play reaches it, so the time the first packet read lands at is only
    // where the estimate puts its position.
    const Point& first = points_.front();
    const Point& last = points_.back();
    const auto bytesPerUnit = static_cast<long double>(last.position - first.position) /
                              static_cast<long double>(last.time - first.time);
    const int64_t wanted = std::llround(static_cast<long double>(time - last.time) * bytesPerUnit);
    const int64_t position = std::clamp<int64_t>(last.position + wanted, last.position,
                                                 std::max(last.position, size - 1));
    from.way = LavReadFrom::Way::ByEstimate;
    from.position = position;
    from.time = last.time +
                std::llround(static_cast<long double>(position - last.position) / bytesPerUnit);
    return from;
}

REFERENCE_TIME LavLearnedTimeline::Length(REFERENCE_TIME demuxerDuration) const {
    std::lock_guard lock(mutex_);
    if (end_ && restarted_) {
        return *end_;
    }
    return std::max(demuxerDuration, reached_);
}
