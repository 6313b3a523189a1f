#pragma once
// The output the ffmpeg program makes as the timing table's floor (tests/support/timing_floor.h):
// the container and encoders of a case's output preset.

#include "tests/engine/ff_conversion_checks.h"
#include "tests/support/timing_floor.h"

namespace test {

inline FloorOutput FloorOutputOf(const PresetCase& preset) {
    return {preset.muxer, preset.extension, preset.videoCodec, preset.audioCodec};
}

}  // namespace test
