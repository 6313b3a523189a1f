#include "tests/support/timing_case_test.h"

#include <stdexcept>

namespace test {

void TimingCaseTest::MakeSource() {
    try {
        source = MakeTimingSource(timingCase, dir.path());
    } catch (const std::runtime_error& e) {
        FAIL() << name << ": " << e.what();
    }
}

std::string TimingCaseTestName(const ::testing::TestParamInfo<int>& info) {
    return TimingCaseAt(info.param).Name();
}

}  // namespace test
