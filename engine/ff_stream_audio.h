#pragma once
// An audio stream as probed, or the audio settings of a conversion.

#include "engine/ff_stream.h"

#include <cstdint>
#include <string>

struct FfStreamAudio : FfStream {
    FfStreamAudio() : FfStream(FfStreamTypeAudio) {}

    std::string profile;
    std::int64_t duration = 0;  // microseconds
    std::int32_t sample_rate = 0;
    std::int32_t channels = 0;
    std::uint64_t channel_layout = 0;  // FFmpeg channel mask; 0 unknown
    std::int32_t sample_fmt = -1;      // FFmpeg sample format; -1 none
    RateMode mode = RateModeConstantBitRate;
    std::int32_t mode_value = 0;  // bit rate for modes 0 and 3, else quality or level

    bool operator==(const FfStreamAudio&) const = default;
};
