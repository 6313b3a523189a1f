#pragma once
// Where one output stream's frames lie in time: the time zero it shares with the other output
// streams of its source and, for sound that keeps its place beside pictures, where each sound
// frame goes against the sound already written. A sound frame that jumps ahead waits for the next
// one, which tells a gap in the source's sound (silence fills it) from a lone wrong timestamp (the
// frame follows on). Owned by the output stream; used on the transcoder's thread only.

#include "engine/ff_audio_placement.h"
#include "engine/ff_libav.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

// A decoded frame's timestamp: the decoder's best guess, else its own pts; AV_NOPTS_VALUE when
// it has neither.
std::int64_t FfFrameTimestamp(const AVFrame& frame);

class FfStreamTimeline {
public:
    // The stream's frames carry timestamps in sourceBase.
    explicit FfStreamTimeline(AVRational sourceBase = AVRational{1, AV_TIME_BASE});

    // Sound is placed by its timestamps, in samples at rate; differences within tolerance
    // samples are left alone. Without it, sound runs on from its first frame.
    void KeepSoundInPlace(int rate, std::int64_t tolerance);
    // Sets the zero at ts (in base) unless one is set; an unknown ts sets nothing.
    void SetOrigin(std::int64_t ts, AVRational base);
    AVRational SourceBase() const { return base_; }
    // The frame's time since the zero, in the source's time base. False when either is unknown,
    // or when they lie too far apart to tell (a damaged file's timestamps).
    bool Since(const AVFrame& frame, std::int64_t* since) const;

    // Sound: the next frame decoded, in the source's order. Frames wait here until Next gives
    // them out: one at most, or a frame that jumped ahead and the one after it.
    void Add(std::shared_ptr<AVFrame> frame);
    // The next frame to write and where it goes against the sound written so far (written, in
    // samples at the rate set); null when none waits, or when the one that waits jumped ahead and
    // the frame after it is still to come. ending: no frame comes after those added; every frame
    // is then given out, one that jumped ahead following on where the sound stands, as nothing
    // confirms its jump.
    std::shared_ptr<AVFrame> Next(std::int64_t written, bool ending, FfAudioPlace* place);

private:
    // Where the frame goes, in samples at the rate set; none when sound keeps no place here or
    // the frame has no time.
    std::optional<std::int64_t> Expected(const AVFrame& frame) const;

    AVRational base_;
    std::int64_t origin_ = AV_NOPTS_VALUE;  // in base_
    int rate_ = 0;                          // 0: sound keeps no place
    std::int64_t tolerance_ = 0;
    std::deque<std::shared_ptr<AVFrame>> waiting_;
};
