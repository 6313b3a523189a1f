#include "engine/ff_audio_placement.h"

#include <algorithm>

FfAudioPlace PlaceAudioFrame(std::int64_t expected, std::int64_t written, std::int64_t frameSamples,
                             std::int64_t tolerance, std::int64_t second) {
    FfAudioPlace place;
    if (expected > written + tolerance) {
        place.silence = expected - written;
    } else if (expected < written - tolerance && expected >= written - second) {
        // Up to the whole frame: what overlaps never carries over to the next frame.
        place.skip = std::min(written - expected, frameSamples);
    }
    return place;
}
