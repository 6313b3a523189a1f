#include "engine/ff_audio_placement.h"

FfAudioPlace PlaceAudioFrame(std::int64_t expected, std::int64_t written, std::int64_t frameSamples,
                             std::int64_t tolerance, std::int64_t end) {
    FfAudioPlace place;
    if (expected > written + tolerance) {
        if (end >= 0 && expected <= end) place.silence = expected - written;
    } else if (expected < written - tolerance) {
        if (expected > written - frameSamples) place.skip = written - expected;
    }
    return place;
}
