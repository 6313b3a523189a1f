#pragma once
// The ffmpeg program as the floor of the table of timing faults: a case's source converted by
// the installed ffmpeg program into the container and codecs of the case's output, with the
// program's own handling of frame rates and times, then measured and checked as the system's own
// output is. Where the program keeps the timeline, the system has to as well.
//
// The program's output (or the note that it failed) is cached in the build tree's test media
// folder by the source's bytes, the output and the program's version, so that the table programs
// running side by side and later runs share it: the first to need it makes it while the others
// wait for it.

#include <string>

#include "tests/support/timing_outcome.h"
#include "tests/support/timing_source.h"

namespace test {

// The container and the encoders of an output.
struct FloorOutput {
    std::string muxer;  // the program's -f value
    std::string extension;
    std::string videoEncoder;  // empty: no pictures
    std::string audioEncoder;  // empty: no sound
};

// The program's outcome for the source: unmade when it fails to convert or its output cannot be
// read. Measured from the output's zero, sound kept up to keptPastContent past the source's
// content. Throws std::runtime_error when the program cannot be run at all.
TimingOutcome FfmpegFloor(const TimingSource& source, const FloorOutput& output, double tolerance,
                          double keptPastContent);

}  // namespace test
