#include "engine/ff_stream_timeline.h"

#include "engine/ff_guarded_calls.h"

#include <utility>
#include <vector>

namespace {

constexpr AVRational kMicroseconds{1, AV_TIME_BASE};
// How long sound must go on from a frame whose time jumped before the jump is followed: longer than
// the frames one header's time covers.
constexpr std::int64_t kJumpSpanUs = AV_TIME_BASE;

}  // namespace

std::int64_t FfFrameTimestamp(const AVFrame& frame) {
    return frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
}

FfStreamTimeline::FfStreamTimeline(AVRational sourceBase) : base_(sourceBase) {}

void FfStreamTimeline::KeepInPlace(const FfPlacing& placing,
                                   std::shared_ptr<FfClockRestarts> restarts) {
    placing_ = placing;
    restarts_ = std::move(restarts);
}

void FfStreamTimeline::SetOrigin(std::int64_t ts, AVRational base) {
    if (origin_ == AV_NOPTS_VALUE && ts != AV_NOPTS_VALUE) origin_ = FfRescaleQRnd(ts, base, base_);
}

bool FfStreamTimeline::Since(const AVFrame& frame, std::int64_t* since) const {
    const std::int64_t ts = FfFrameTimestamp(frame);
    if (ts == AV_NOPTS_VALUE || origin_ == AV_NOPTS_VALUE ||
        __builtin_sub_overflow(ts, origin_, since)) {
        return false;
    }
    const std::int64_t shift = restarts_ ? FfRescaleQRnd(restarts_->Shift(restartsMet_),
                                                         kMicroseconds, base_)
                                         : 0;
    return !__builtin_add_overflow(*since, shift, since);
}

std::optional<std::int64_t> FfStreamTimeline::Expected(const AVFrame& frame) const {
    std::int64_t since = 0;
    if (!placing_ || (placing_->sound && frame.sample_rate <= 0) || !Since(frame, &since))
        return std::nullopt;
    return FfRescaleQRnd(since, base_, placing_->unit);
}

std::int64_t FfStreamTimeline::Length(const AVFrame& frame) const {
    if (!placing_->sound) return 1;
    if (frame.sample_rate <= 0) return 0;
    return FfRescaleQRnd(frame.nb_samples, AVRational{1, frame.sample_rate}, placing_->unit);
}

JumpVerdict FfStreamTimeline::Judge(std::int64_t expected, std::int64_t from, bool ending) const {
    std::vector<TimedFrame> frames;
    frames.reserve(waiting_.size());
    for (const auto& frame : waiting_) frames.push_back({Expected(*frame), Length(*frame)});
    frames.front().start = expected;
    // Sound: a wrong time covers the frames of one header, a fraction of a second of them.
    // Pictures: a wrong time is a picture's own; the next one tells.
    const std::int64_t span = placing_->sound
                                  ? FfRescaleQRnd(kJumpSpanUs, kMicroseconds, placing_->unit)
                                  : 2;
    return JudgeJump(frames, from, span, ending);
}

bool FfStreamTimeline::Behind(std::int64_t expected, std::int64_t length,
                              std::int64_t position) const {
    return expected < position - placing_->tolerance && expected <= position - length;
}

bool FfStreamTimeline::Restart(std::int64_t expected, std::int64_t written) {
    std::int64_t back = 0;
    if (__builtin_sub_overflow(written, expected, &back)) return false;
    const std::int64_t least = restarts_->Shift(restartsMet_) +
                               FfRescaleQRnd(back, placing_->unit, kMicroseconds);
    restarts_->Meet(++restartsMet_, least);
    return true;
}

void FfStreamTimeline::Add(std::shared_ptr<AVFrame> frame) { waiting_.push_back(std::move(frame)); }

std::shared_ptr<AVFrame> FfStreamTimeline::Next(std::int64_t written,
                                                std::optional<std::int64_t> reached, bool ending,
                                                FfAudioPlace* place) {
    *place = {};
    if (waiting_.empty()) return nullptr;
    const AVFrame& frame = *waiting_.front();
    std::optional<std::int64_t> expected = Expected(frame);
    if (expected) {
        const std::int64_t length = Length(frame);
        if (restarts_ && reached && Behind(*expected, length, *reached)) {
            // Gone back: the frames after it tell whether the clock started again.
            const JumpVerdict verdict = Judge(*expected, *reached, ending);
            if (verdict == JumpVerdict::Undecided) return nullptr;
            if (verdict == JumpVerdict::Jumped && Restart(*expected, written))
                expected = Expected(frame);
        }
        if (placing_->sound) {
            // Ahead: the frames after it tell a gap from a wrong time.
            const JumpVerdict ahead = *expected > written + placing_->tolerance
                                          ? Judge(*expected, written, ending)
                                          : JumpVerdict::Wrong;
            *place = PlaceAudioFrame(*expected, written, length, placing_->tolerance, ahead);
            if (place->hold) return nullptr;
        }
    }
    std::shared_ptr<AVFrame> given = std::move(waiting_.front());
    waiting_.pop_front();
    return given;
}
