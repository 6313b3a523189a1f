/*
 * Reads a whole file on a background thread and builds a map from timeline times to file
 * positions. Scan feeds each packet to the clock and queues a matching Waiting entry; once the
 * clock has placed a packet, its entry is turned into a media time and perhaps a point. PlaceOf
 * blocks on the condition variable until the reading reaches its time or ends, while Duration
 * answers at once. Results pass between threads under mutex_.
 */
#include "externals/lav/splitter/lav_clock_scan.h"

#include <algorithm>
#include <deque>

#include "externals/lav/splitter/lav_clock_packet.h"

namespace {

// Without pictures, a place to start from every this often.
constexpr REFERENCE_TIME kSoundPlaces = UNITS / 2;

}  // namespace

LavClockScan::LavClockScan(std::string name, int64_t size, LavReadAt read)
    : name_(std::move(name)), size_(size), read_(std::move(read)) {
    // Started in the body, once the members Run uses are initialised.
    thread_ = std::thread([this] { Run(); });
}

LavClockScan::~LavClockScan() {
    {
        // The lock is dropped before join: the scanning thread takes mutex_ itself, so joining
        // while holding it would deadlock.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

void LavClockScan::Run() {
    // Nothing thrown may end the process: the file then simply has no map.
    try {
        Scan();
    } catch (...) {
    }
    // Reached however Scan ended, failure included; otherwise a PlaceOf waiting for a later time
    // would never wake.
    std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
}

void LavClockScan::Scan() {
    LavDemuxer demuxer;
    std::string error;
    if (!demuxer.Open(name_, size_, read_, &error)) {
        return;
    }
    AVFormatContext* format = demuxer.Format();
    const LavClockStreams streams(*format);
    SourceClock clock(LavClockSettings(*format));
    AvPacketPtr packet(av_packet_alloc());
    if (!packet) {
        return;
    }
    // What the clock has not placed yet: the stream, position and key flag of each packet.
    struct Waiting {
        int stream;
        int64_t position;
        bool key;
        std::optional<int64_t> time;
    };
    std::deque<Waiting> waiting;
    // One interval below zero, so a first sound at time 0 already makes a point.
    REFERENCE_TIME lastSound = -kSoundPlaces;
    const REFERENCE_TIME offset = demuxer.StartOffset();
    const auto place = [&] {
        while (clock.Ready()) {
            const ClockPlacement placed = clock.Take();
            // Each Add is paired with one entry pushed just before it, so the front entry belongs
            // to the placement just taken. It is popped before any skip to keep the two in step.
            const Waiting w = waiting.front();
            waiting.pop_front();
            if (!w.time || placed.timeless) {
                continue;
            }
            const REFERENCE_TIME time = *w.time + placed.shift - offset;
            const bool pictures = streams.Pictures() >= 0;
            const bool mark = pictures ? w.stream == streams.Pictures() && w.key
                                       : time >= lastSound + kSoundPlaces;
            std::lock_guard lock(mutex_);
            reached_ = std::max(reached_, time);
            if (mark && w.position >= 0 && !placed.wrongTime) {
                if (!pictures) {
                    lastSound = time;
                }
                points_.push_back({w.position, time, clock.Shift()});
            }
            changed_.notify_all();
        }
    };
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        const int result = demuxer.Read(packet.get());
        if (result == AVERROR(EAGAIN)) {
            continue;
        }
        if (result < 0) {
            break;
        }
        const std::optional<ClockPacket> times = streams.Times(*packet);
        if (times) {
            waiting.push_back({packet->stream_index, packet->pos,
                               (packet->flags & AV_PKT_FLAG_KEY) != 0,
                               times->pts ? times->pts : times->dts});
            clock.Add(*times);
            place();
        }
        av_packet_unref(packet.get());
    }
    // Ending the clock comes before the last place, so packets it still held back are placed too.
    clock.End();
    place();
    std::lock_guard lock(mutex_);
    breaks_ = clock.Breaks();
    if (clock.Reached()) {
        duration_ = *clock.Reached() - offset;
    }
}

std::optional<LavClockScan::Point> LavClockScan::PlaceOf(REFERENCE_TIME time) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_ || reached_ >= time; });
    // The demuxer's own seek looks for the time among the file's times, which a joined
    // recording holds once for each part: the places read serve wherever they reach.
    if (points_.empty()) {
        return std::nullopt;
    }
    // Finds the first point after time and steps back one: with points at 0, 2 and 4 s, 3 s gives
    // the one at 2 s. A time before the first point gets the first.
    auto after = std::upper_bound(points_.begin(), points_.end(), time,
                                  [](REFERENCE_TIME t, const Point& p) { return t < p.time; });
    return after == points_.begin() ? points_.front() : *(after - 1);
}

REFERENCE_TIME LavClockScan::Duration() {
    std::lock_guard lock(mutex_);
    return done_ && breaks_ > 0 ? duration_ : -1;
}
