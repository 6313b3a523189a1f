#pragma once
// The base of a table test that runs each timing case (tests/support/timing_faults.h) as a test
// of its own: the case of the test's index and its source, made in a folder of the test's own.
//
//     class TimingTableX : public test::TimingCaseTest {};
//     TEST_P(TimingTableX, KeepsTheSourcesTimeline) {
//         ASSERT_NO_FATAL_FAILURE(MakeSource());
//         ... source.file, source.truth, and name in each message ...
//     }
//     INSTANTIATE_TEST_SUITE_P(Cases, TimingTableX, test::TimingCaseIndices(),
//                              test::TimingCaseTestName);

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/timing_faults.h"
#include "tests/support/timing_source.h"

namespace test {

class TimingCaseTest : public ::testing::TestWithParam<int> {
protected:
    // Makes the case's source into source; fails the test, naming the case, when it cannot.
    void MakeSource();
    // With REELSMITH_TIMING_KEEP naming a folder, the case's source and what the test made beside
    // it are copied into a folder named after the case there, to be looked at.
    void TearDown() override;

    const TimingCase timingCase = TimingCaseAt(GetParam());
    const std::string name = timingCase.Describe();
    TempDir dir;
    TimingSource source;
};

// The fixed cases and those asked for on top, each test named after its case.
inline auto TimingCaseIndices() {
    return ::testing::Range(0, FixedTimingCaseCount() + ExtraTimingCaseCount());
}
std::string TimingCaseTestName(const ::testing::TestParamInfo<int>& info);

}  // namespace test
