#include "engine/ff_audio_placement.h"

FfAudioPlace PlaceAudioFrame(std::int64_t expected, std::int64_t written, std::int64_t frameSamples,
                             std::int64_t tolerance, JumpVerdict ahead) {
    FfAudioPlace place;
    if (expected > written + tolerance) {
        if (ahead == JumpVerdict::Undecided) {
            place.hold = true;
        } else if (ahead == JumpVerdict::Jumped) {
            place.silence = expected - written;
        }
    } else if (expected < written - tolerance) {
        if (expected > written - frameSamples) place.skip = written - expected;
    }
    return place;
}
