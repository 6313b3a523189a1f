#pragma once
// A container: as a probe result the source file as FFmpeg reports it, as settings the output.

#include "engine/ff_tags.h"

#include <cstdint>
#include <string>

struct FfFile {
    std::string extension;    // lower case, without the dot
    std::string format_name;  // FFmpeg's short name (the muxer name in settings)
    std::string format_long_name;
    std::int32_t stream_count = 0;
    std::int64_t duration = 0;  // microseconds; 0 unknown
    std::int32_t bit_rate = 0;  // bits per second; 0 unknown
    FfTags tags;

    bool operator==(const FfFile&) const = default;
};
