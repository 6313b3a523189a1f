#pragma once
// Where one output stream's frames lie in time: the time zero it shares with the other output
// streams of its source, the restarts of the source's clock it has met, and where each frame goes
// against what the stream has written. A frame that jumps ahead or back waits for those after it,
// which tell the source's clock apart from a wrong timestamp: sound that goes on from a frame ahead
// left a gap (silence fills it); frames that go on from one far behind (sound for a second, as a
// wrong time covers the frames of one header; the next picture) follow a clock that started again
// (the stream follows on, and the source's other streams with it); a frame they do not follow had
// a wrong time and follows on where the stream stands, or, a picture, is left out. Owned by the
// output stream; used on the transcoder's thread only.

#include "app/time_jump.h"
#include "engine/ff_audio_placement.h"
#include "engine/ff_clock_restarts.h"
#include "engine/ff_libav.h"

#include <cstdint>
#include <deque>
#include <memory>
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
    // Sound: a gap is filled and an overlap cut (PlaceAudioFrame). Pictures: each frame lasts one
    // unit, and the caller places it.
    bool sound = false;
};

class FfStreamTimeline {
public:
    // The stream's frames carry timestamps in sourceBase.
    explicit FfStreamTimeline(AVRational sourceBase = AVRational{1, AV_TIME_BASE});

    // Frames are placed by their timestamps; restarts of the source's clock are shared with its
    // other streams. Without it, frames run on from the first one, as they come.
    void KeepInPlace(const FfPlacing& placing, std::shared_ptr<FfClockRestarts> restarts);
    // Sets the zero at ts (in base) unless one is set; an unknown ts sets nothing.
    void SetOrigin(std::int64_t ts, AVRational base);
    AVRational SourceBase() const { return base_; }
    // The frame's time since the zero in the source's time base, after the restarts of the clock
    // the stream has met. False when the frame or the zero has no time, or when they lie too far
    // apart to tell (a damaged file's timestamps).
    bool Since(const AVFrame& frame, std::int64_t* since) const;

    // The next frame decoded, in the source's order. Frames wait here until Next gives them out:
    // one at most, or a frame that jumped and those after it that tell.
    void Add(std::shared_ptr<AVFrame> frame);
    // The next frame to write; null when none waits, or when the one that waits jumped and the
    // frame after it is still to come. written: where what the stream wrote ends (in unit);
    // reached: where the stream stood before its latest jump ahead, no later than written (a frame
    // counts as gone back only when it lies behind it), none while the stream has written nothing.
    // Sound comes with where it goes against written. ending: no frame comes after those added;
    // every frame is then given out, one that jumped following on where the stream stands, as
    // nothing confirms its jump.
    std::shared_ptr<AVFrame> Next(std::int64_t written, std::optional<std::int64_t> reached,
                                  bool ending, FfAudioPlace* place);

private:
    // Where the frame goes, in unit; none when the stream keeps no place or the frame has no time.
    std::optional<std::int64_t> Expected(const AVFrame& frame) const;
    // The frame's length in unit.
    std::int64_t Length(const AVFrame& frame) const;
    // The frame that waits first jumped to expected from where its stream stood (from): whether
    // the frames after it go on from it (sound for a second, the next picture), go on from where
    // the stream stood, or have not told yet.
    JumpVerdict Judge(std::int64_t expected, std::int64_t from, bool ending) const;
    // A frame at expected lies wholly behind position, beyond the tolerance.
    bool Behind(std::int64_t expected, std::int64_t length, std::int64_t position) const;
    // The source's clock started again at the frame that waits first, at expected: it and those
    // after it move on to written. False when they lie too far apart to tell.
    bool Restart(std::int64_t expected, std::int64_t written);

    AVRational base_;
    std::int64_t origin_ = AV_NOPTS_VALUE;  // in base_
    std::optional<FfPlacing> placing_;
    std::shared_ptr<FfClockRestarts> restarts_;
    // The restarts of the clock met so far.
    std::size_t restartsMet_ = 0;
    std::deque<std::shared_ptr<AVFrame>> waiting_;
};
