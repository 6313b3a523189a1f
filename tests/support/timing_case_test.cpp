/*
 * Fills the fixture's source from its timing case, turning a failure to make it into a test
 * failure, and can copy the test's folder out after the run.
 */
#include "tests/support/timing_case_test.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace test {

void TimingCaseTest::MakeSource() {
    try {
        source = MakeTimingSource(timingCase, dir.path());
    } catch (const std::runtime_error& e) {
        // FAIL returns from this function only, so the caller has to check for the fatal failure
        // before using source.
        FAIL() << name << ": " << e.what();
    }
}

void TimingCaseTest::TearDown() {
    const char* keep = std::getenv("REELSMITH_TIMING_KEEP");
    if (!keep || !*keep) return;
    const std::filesystem::path folder = std::filesystem::path(keep) / timingCase.Name();
    // With an error code passed, a failed copy neither throws nor fails the test.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::copy(dir.path(), folder,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          error);
    if (!source.file.empty())
        std::filesystem::copy_file(source.file, folder / source.file.filename(),
                                   std::filesystem::copy_options::overwrite_existing, error);
}

std::string TimingCaseTestName(const ::testing::TestParamInfo<int>& info) {
    return TimingCaseAt(info.param).Name();
}

}  // namespace test
