#include "engine/ff_audio_placement.h"

FfAudioPlace PlaceAudioFrame(std::int64_t expected, std::int64_t written, std::int64_t frameSamples,
                             std::int64_t tolerance, std::optional<std::int64_t> next) {
    FfAudioPlace place;
    if (expected > written + tolerance) {
        std::int64_t after = 0;
        if (!next) {
            place.hold = true;
        } else if (!__builtin_sub_overflow(*next, expected, &after) &&
                   after >= frameSamples - tolerance) {
            place.silence = expected - written;
        }
    } else if (expected < written - tolerance) {
        if (expected > written - frameSamples) place.skip = written - expected;
    }
    return place;
}
