#pragma once
// The source file of a timing case (tests/support/timing_faults.h), made with the ffmpeg program
// from raw marked pictures and sound that the test writes itself. The parts of a transport stream,
// a program stream and a chained Ogg file are each a recording of its own, cached in the build
// tree, joined byte for byte; then the wrong header times are written in. A Matroska or MP4 case
// is one file with the parts on their true timeline, its wrong times written into a copy of its
// packets. Each clip made is measured before it is cached: it must carry its marks where its plan
// puts them, so that a failure of a case is the program's and not the fixture's.

#include <filesystem>

#include "tests/support/timing_faults.h"

namespace test {

struct TimingSource {
    std::filesystem::path file;
    TimingTruth truth;
};

// Makes the case's source in folder. Throws std::runtime_error when the ffmpeg program fails or a
// clip it made does not carry its plan.
TimingSource MakeTimingSource(const TimingCase& c, const std::filesystem::path& folder);

}  // namespace test
