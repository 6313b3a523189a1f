/*
 * Reads marks from luma planes and turns times into sample indices, so pictures pile up in arrival
 * order while sound lands in one buffer at its own place.
 */
#include "tests/support/timing_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace test {

void TimingMeasure::AddPicture(double time, std::optional<PictureMark> mark, bool black) {
    pictures.push_back({time, mark, black});
}

void TimingMeasure::AddPicture(double time, const std::uint8_t* luma, int width, int height,
                               int stride) {
    const std::optional<PictureMark> mark = luma ? ReadPictureMark(luma, width, height, stride)
                                                 : std::nullopt;
    AddPicture(time, mark, luma && !mark && IsBlackPicture(luma, width, height, stride));
}

bool TimingMeasure::AddSound(double at, const float* samples, std::size_t count, std::size_t stride,
                             int rate) {
    if (rate <= 0 || (rate_ > 0 && rate != rate_)) return false;
    // Set before the empty check, so a call with no samples still fixes the rate.
    rate_ = rate;
    if (count == 0) return true;
    // Taken before the clamp below, so sound past the kept range still moves the end.
    soundEnd_ = std::max(soundEnd_, at + static_cast<double>(count) / rate);
    const auto kept = static_cast<std::int64_t>(keepSeconds_ * rate);
    const auto first = static_cast<std::int64_t>(std::llround(at * rate));
    const std::int64_t from = std::clamp<std::int64_t>(first, 0, kept);
    const std::int64_t to = std::clamp<std::int64_t>(first + static_cast<std::int64_t>(count), 0,
                                                     kept);
    if (to <= from) return true;
    // Only grows, and with zeros, so a gap before this block stays silent.
    if (static_cast<std::int64_t>(sound_.size()) < to) sound_.resize(static_cast<std::size_t>(to));
    for (std::int64_t i = from; i < to; ++i) {
        // At 48000 Hz a block at -0.01 s has first = -480, so index 0 takes samples[480 * stride].
        sound_[static_cast<std::size_t>(i)] = samples[static_cast<std::size_t>(i - first) * stride];
    }
    return true;
}

double TimingMeasure::PictureEnd() const {
    double end = 0;
    // The last picture to arrive need not be the latest in time.
    for (const MeasuredPicture& p : pictures) end = std::max(end, p.time + 1.0 / kMarkFps);
    return end;
}

double TimingMeasure::End() const { return std::max(PictureEnd(), soundEnd_); }

}  // namespace test
