#pragma once
// What a timing test measures of an output (a converted file, or what the preview's decoders
// deliver): every picture's time and mark, and the sound's first channel laid on the output's
// timeline, where time without sound reads as silence.

#include <cstddef>
#include <optional>
#include <vector>

#include "tests/support/timing_marks.h"

namespace test {

struct MeasuredPicture {
    double time = 0;
    std::optional<PictureMark> mark;  // none: the picture carries no readable mark
    bool black = false;               // a black picture, which carries none
};

class TimingMeasure {
public:
    // Sound is kept from time 0 up to keepSeconds; past it only where it ends is kept, so that a
    // stray time far off costs no memory.
    explicit TimingMeasure(double keepSeconds) : keepSeconds_(keepSeconds) {}

    // Pictures in the order they came.
    std::vector<MeasuredPicture> pictures;

    void AddPicture(double time, std::optional<PictureMark> mark, bool black = false);
    // A picture from its 8-bit luma plane (null: none could be read).
    void AddPicture(double time, const std::uint8_t* luma, int width, int height, int stride);
    // Lays count samples (every stride-th of samples) at rate from time at, over what lay there.
    // The rate of the first call holds for the whole; a later rate that differs is refused.
    bool AddSound(double at, const float* samples, std::size_t count, std::size_t stride, int rate);

    double KeptSeconds() const { return keepSeconds_; }
    int SoundRate() const { return rate_; }
    bool HasSound() const { return rate_ > 0; }
    // The first channel from time 0, at SoundRate().
    const std::vector<float>& Sound() const { return sound_; }
    // Where the last picture ends (its time plus 1/25 s) and where the sound ends; 0 without.
    double PictureEnd() const;
    double SoundEnd() const { return soundEnd_; }
    double End() const;

private:
    double keepSeconds_;
    int rate_ = 0;
    std::vector<float> sound_;
    double soundEnd_ = 0;
};

}  // namespace test
