#pragma once
// A video stream as probed, or the video settings of a conversion.

#include "engine/ff_stream.h"

#include <cstdint>
#include <string>

struct FfStreamVideo : FfStream {
    FfStreamVideo() : FfStream(FfStreamTypeVideo) {}

    std::string profile;
    std::int64_t duration = 0;  // microseconds
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t frame_rate_num = 0;  // 0/0 unknown
    std::int32_t frame_rate_den = 0;
    std::int32_t pix_fmt = -1;  // FFmpeg pixel format; -1 none
    RateMode mode = RateModeConstantBitRate;
    std::int32_t mode_value = 0;  // bit rate for mode 0 (a probe's stream bit rate), else quality
    std::int32_t gop_size = 0;
    std::int32_t b_frames = 0;
    std::int32_t zoom = 0;  // how the picture fits the settings' width and height
    std::int32_t aspect_ratio_num = 0;
    std::int32_t aspect_ratio_den = 0;
    // A probe's pixel shape (width to height of one sample); 0/0 unknown. Settings leave it 0/0:
    // the encoder takes it from the source.
    std::int32_t sample_aspect_ratio_num = 0;
    std::int32_t sample_aspect_ratio_den = 0;

    bool operator==(const FfStreamVideo&) const = default;
};
