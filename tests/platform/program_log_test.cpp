// The program's log: each line on stderr and at the log window's receiver, a component's line
// under its name.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/program_log.h"

TEST(ProgramLogTest, AComponentsLineNamesItOnStderrAndAtTheReceiver) {
    std::vector<std::wstring> received;
    SetProgramLogReceiver([&](const std::wstring& line) { received.push_back(line); });
    testing::internal::CaptureStderr();
    WriteProgramLog(log_component::kDecoder, L"/videos/clip \u00e9.mp4: damaged picture");
    WriteProgramLog(L"Cannot open /videos: it does not exist");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[decoder] /videos/clip \xc3\xa9.mp4: damaged picture\nCannot open /videos: it does "
              "not exist\n");
    EXPECT_EQ(received,
              (std::vector<std::wstring>{L"[decoder] /videos/clip \u00e9.mp4: damaged picture",
                                         L"Cannot open /videos: it does not exist"}));

    // A receiver that fails loses no line: stderr has it.
    SetProgramLogReceiver([](const std::wstring&) { throw std::runtime_error("window gone"); });
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(WriteProgramLog(log_component::kAdding, L"the job failed"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[adding] the job failed\n");
    SetProgramLogReceiver(nullptr);
}
