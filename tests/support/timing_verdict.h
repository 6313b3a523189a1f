#pragma once
// The verdict of a timing table's case against the ffmpeg program's outcome for it
// (tests/support/timing_floor.h), and the run's summary of the cases.
//
// A case fails when the system's output fails a check and the program's passes them all. Where
// both fail, the case passes and is listed in the summary that TimingSummary prints when the
// program's tests end: lines that start with "timing-table", one per case, so that the summaries
// of shards run side by side add up with grep:
//
//     timing-table counts: run 42, ours 3, ffmpeg 5, ours-only 0, both 2
//     timing-table both: s12_JumpAhead_TS_MP4 | JumpAhead | ours: length 20.01 s |
//         ffmpeg: still pictures 0.41 s | seed 12: ... (one line)
//     timing-table ours-only: ... (the cases that failed, as above)
//     timing-table ffmpeg-only: ... (the cases where only the program fails, as above)
//
//     [[maybe_unused]] auto* const summary =
//         ::testing::AddGlobalTestEnvironment(new test::TimingSummary);

#include <gtest/gtest.h>

#include "tests/support/timing_faults.h"
#include "tests/support/timing_outcome.h"

namespace test {

// Fails the running test when ours fails and the floor passes, with both outcomes in the message;
// records the case for the summary either way. Called on the test's thread.
void JudgeAgainstFloor(const TimingCase& c, const TimingOutcome& ours, const TimingOutcome& floor);

// Prints the summary of the cases judged in this process when its tests end; nothing when none
// was.
class TimingSummary : public ::testing::Environment {
public:
    void TearDown() override;
};

}  // namespace test
