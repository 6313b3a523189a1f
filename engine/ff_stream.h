#pragma once
// The part every stream record shares. Records are plain values without virtual operations;
// lists hold them through shared pointers and `type` says which record it is.

#include "engine/ff_stream_type.h"
#include "engine/ff_tags.h"

#include <cstdint>
#include <string>

struct FfStream {
    explicit FfStream(FfStreamType streamType = FfStreamTypeUnknown) : type(streamType) {}

    FfStreamType type;
    std::int32_t disposition = 0;  // FFmpeg's AV_DISPOSITION_* bits
    std::string codec_name;
    std::string codec_long_name;
    FfTags tags;

    bool operator==(const FfStream&) const = default;
};
