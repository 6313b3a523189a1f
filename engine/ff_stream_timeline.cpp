#include "engine/ff_stream_timeline.h"

#include "engine/ff_guarded_calls.h"

#include <utility>

std::int64_t FfFrameTimestamp(const AVFrame& frame) {
    return frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
}

FfStreamTimeline::FfStreamTimeline(AVRational sourceBase) : base_(sourceBase) {}

void FfStreamTimeline::KeepSoundInPlace(int rate, std::int64_t tolerance) {
    rate_ = rate;
    tolerance_ = tolerance;
}

void FfStreamTimeline::SetOrigin(std::int64_t ts, AVRational base) {
    if (origin_ == AV_NOPTS_VALUE && ts != AV_NOPTS_VALUE) origin_ = FfRescaleQRnd(ts, base, base_);
}

bool FfStreamTimeline::Since(const AVFrame& frame, std::int64_t* since) const {
    const std::int64_t ts = FfFrameTimestamp(frame);
    return ts != AV_NOPTS_VALUE && origin_ != AV_NOPTS_VALUE &&
           !__builtin_sub_overflow(ts, origin_, since);
}

std::optional<std::int64_t> FfStreamTimeline::Expected(const AVFrame& frame) const {
    std::int64_t since = 0;
    if (rate_ <= 0 || frame.sample_rate <= 0 || !Since(frame, &since)) return std::nullopt;
    return FfRescaleQRnd(since, base_, AVRational{1, rate_});
}

void FfStreamTimeline::Add(std::shared_ptr<AVFrame> frame) { waiting_.push_back(std::move(frame)); }

std::shared_ptr<AVFrame> FfStreamTimeline::Next(std::int64_t written, bool ending,
                                                FfAudioPlace* place) {
    *place = {};
    if (waiting_.empty()) return nullptr;
    const AVFrame& frame = *waiting_.front();
    if (const std::optional<std::int64_t> expected = Expected(frame)) {
        const std::int64_t length = FfRescaleQRnd(
            frame.nb_samples, AVRational{1, frame.sample_rate}, AVRational{1, rate_});
        std::optional<std::int64_t> next;
        if (waiting_.size() > 1) {
            // An untimed frame follows on where the sound stands, not from a jump.
            next = Expected(*waiting_[1]).value_or(written + length);
        }
        *place = PlaceAudioFrame(*expected, written, length, tolerance_, next);
        if (place->hold) {
            if (!ending) return nullptr;
            *place = {};
        }
    }
    std::shared_ptr<AVFrame> given = std::move(waiting_.front());
    waiting_.pop_front();
    return given;
}
