#pragma once
// A timing measure (tests/support/timing_measure.h) of a media file, decoded as FFmpeg's own
// programs decode it: its first picture stream's pictures at their times with their marks, its
// first sound stream laid at its frames' times. Links the system's FFmpeg directly, apart from
// the engine's binding.

#include <filesystem>
#include <string>

#include "tests/support/timing_measure.h"

namespace test {

// Times count from the file's zero, or with fromStart from its stated start (where its earliest
// stream starts: a part of a transport stream, whose clock starts anywhere). False, with the
// reason in *error, when the file cannot be read.
bool MeasureTimingFile(const std::filesystem::path& file, bool fromStart, TimingMeasure* measure,
                       std::string* error);

}  // namespace test
