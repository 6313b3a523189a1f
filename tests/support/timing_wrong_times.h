#pragma once
// The wrong times of a timing case (tests/support/timing_faults.h) written into its source: in a
// transport or program stream the times of PES headers, moved in place
// (tests/support/pes_times.h); in Matroska and MP4 the presentation times of packets, written into
// a copy (tests/support/packet_edit.h). The pictures whose times moved go into the truth's
// mayBeMissing: an output may leave them out.

#include <filesystem>
#include <vector>

#include "tests/support/timing_faults.h"

namespace test {

// Moves the case's wrong times in joined, the case's part clips (clips, one a part) joined byte
// for byte. Throws std::runtime_error when the file does not hold the headers its clips say.
void MoveHeaderTimes(const TimingCase& c, const std::vector<std::filesystem::path>& clips,
                     const std::filesystem::path& joined, TimingTruth* truth);

// Copies clip, the case's one file, into target with the case's wrong times. Throws
// std::runtime_error when FFmpeg cannot copy it or it does not hold a packet a picture.
void MovePacketTimes(const TimingCase& c, const std::filesystem::path& clip,
                     const std::filesystem::path& target, TimingTruth* truth);

}  // namespace test
