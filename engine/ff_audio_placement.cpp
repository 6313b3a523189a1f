#include "engine/ff_audio_placement.h"

FfAudioPlace PlaceAudioFrame(std::int64_t expected, std::int64_t written, std::int64_t frameSamples,
                             std::int64_t tolerance) {
    FfAudioPlace place;
    if (expected > written + tolerance) {
        place.silence = expected - written;
    } else if (expected < written - tolerance && expected > written - frameSamples) {
        place.skip = written - expected;
    }
    return place;
}
