#pragma once
// Where one output stream's frames lie in time: the time zero it shares with the other output
// streams of its source, and where each frame goes by its timestamp. The source's clock placed the
// packets before decoding (app/source_clock.h: a clock that started again is followed on, a wrong
// time put in place), so a frame's timestamp is where it belongs: sound ahead of what the stream
// wrote left a gap, and sound behind it overlaps. Owned by the output stream; used on the
// transcoder's thread only.

#include "engine/ff_audio_placement.h"
#include "engine/ff_libav.h"

#include <cstdint>
#include <optional>

// A decoded frame's timestamp: the decoder's best guess, else its own pts; AV_NOPTS_VALUE when
// it has neither.
std::int64_t FfFrameTimestamp(const AVFrame& frame);

// How the stream places its frames. Positions are counted in unit from the zero.
struct FfPlacing {
    // Samples at the output's rate, or ticks of the pictures' encoder.
    AVRational unit{1, AV_TIME_BASE};
    // Differences this small are left alone: timestamp jitter, codec delays, rounding.
    std::int64_t tolerance = 0;
    // Sound: a gap is filled and an overlap cut (PlaceAudioFrame). Pictures: the caller places
    // each frame at its tick.
    bool sound = false;
};

class FfStreamTimeline {
public:
    // The stream's frames carry timestamps in sourceBase.
    explicit FfStreamTimeline(AVRational sourceBase = AVRational{1, AV_TIME_BASE});

    // Frames are placed by their timestamps. Without it, frames run on from the first one, as
    // they come.
    void KeepInPlace(const FfPlacing& placing) { placing_ = placing; }
    // Sets the zero at ts (in base) unless one is set; an unknown ts sets nothing.
    void SetOrigin(std::int64_t ts, AVRational base);
    AVRational SourceBase() const { return base_; }
    // The frame's time since the zero in the source's time base. False when the frame or the zero
    // has no time, or when they lie too far apart to tell (a damaged file's timestamps).
    bool Since(const AVFrame& frame, std::int64_t* since) const;
    // Where a sound frame goes against written, where what the stream wrote ends (in unit):
    // nothing to do when the stream keeps no place or the frame has no time.
    FfAudioPlace PlaceSound(const AVFrame& frame, std::int64_t written) const;

private:
    AVRational base_;
    std::int64_t origin_ = AV_NOPTS_VALUE;  // in base_
    std::optional<FfPlacing> placing_;
};
