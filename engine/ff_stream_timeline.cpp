/*
 * Measures each frame's time from a zero that is set once, and turns a sound frame's time and
 * length into the output's unit for PlaceAudioFrame to judge.
 */
#include "engine/ff_stream_timeline.h"

#include "engine/ff_guarded_calls.h"

std::int64_t FfFrameTimestamp(const AVFrame& frame) {
    return frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
}

FfStreamTimeline::FfStreamTimeline(AVRational sourceBase) : base_(sourceBase) {}

void FfStreamTimeline::SetOrigin(std::int64_t ts, AVRational base) {
    // The first known time wins; later calls change nothing, so positions already given out stay
    // valid.
    if (origin_ == AV_NOPTS_VALUE && ts != AV_NOPTS_VALUE) origin_ = FfRescaleQRnd(ts, base, base_);
}

bool FfStreamTimeline::Since(const AVFrame& frame, std::int64_t* since) const {
    const std::int64_t ts = FfFrameTimestamp(frame);
    // The builtin returns true on overflow, hence the negation; use since only when this returns
    // true.
    return ts != AV_NOPTS_VALUE && origin_ != AV_NOPTS_VALUE &&
           !__builtin_sub_overflow(ts, origin_, since);
}

FfAudioPlace FfStreamTimeline::PlaceSound(const AVFrame& frame, std::int64_t written) const {
    std::int64_t since = 0;
    if (!placing_ || !placing_->sound || frame.sample_rate <= 0 || !Since(frame, &since)) return {};
    // With a unit of 1/48000, a frame 2000 ms after the zero is expected at 96000, and its 441
    // samples at 44100 Hz last 480.
    const std::int64_t expected = FfRescaleQRnd(since, base_, placing_->unit);
    const std::int64_t length = FfRescaleQRnd(frame.nb_samples, AVRational{1, frame.sample_rate},
                                              placing_->unit);
    // The last argument is one second counted in the unit, 48000 in that example.
    return PlaceAudioFrame(expected, written, length, placing_->tolerance,
                           FfRescaleQRnd(1, AVRational{1, 1}, placing_->unit));
}
