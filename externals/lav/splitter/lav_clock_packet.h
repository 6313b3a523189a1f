#pragma once
// The source's clock (app/source_clock.h) over the splitter's demuxer: what it is told of each
// packet, in 100 ns units, and how a placement moves the packet's times. The opening and the
// streaming feed it alike, so that both place every packet the same way.

#include <optional>
#include <vector>

#include "app/source_clock.h"
#include "externals/lav/lav_libav.h"

// The clock of a file of this format, in 100 ns units.
ClockSettings LavClockSettings(const AVFormatContext& format);

class LavClockStreams {
public:
    // The streams the file had when opened; read while no Read runs.
    explicit LavClockStreams(const AVFormatContext& format);

    // The first stream of pictures, or -1.
    int Pictures() const { return pictures_; }
    // How the clock counts the stream's packets.
    ClockKind Kind(unsigned stream) const {
        return stream < streams_.size() ? streams_[stream].kind : ClockKind::Other;
    }
    // What the clock is told of the packet; none for a stream the file did not have when opened.
    std::optional<ClockPacket> Times(const AVPacket& packet) const;
    // Moves the packet's times as the clock placed it.
    void Apply(const ClockPlacement& placement, AVPacket& packet) const;
    // Where the packet ends in its stream's own times, counted from the stream's start; none
    // without a time.
    std::optional<REFERENCE_TIME> EndInStream(const AVPacket& packet) const;

private:
    struct Stream {
        ClockKind kind = ClockKind::Other;
        bool pictures = false;
        bool sound = false;
        bool attachedPicture = false;
        AVRational base{1, 1};
        int64_t wrap = 0;
        int64_t start = 0;  // in base
        const char* codec = nullptr;
    };
    std::vector<Stream> streams_;
    int pictures_ = -1;
};
