// Runs the real program through a conversion that ends from outside: a close asked by the session
// while a question waits, a file-size limit, and a save that a kill cut short. Each run has a home
// of its own; the test reads what the program left there and what it logged of its windows.

#include "tests/program/program_home.h"
#include "tests/support/child_process.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;

using test::WaitForLog;
using Home = test::ProgramHome;

constexpr char kConvertAll[] = "43185";

// The session ends (SIGTERM) or the terminal goes (SIGHUP) while the program asks whether to
// replace an existing output: the question is answered as its close button answers it, the run
// is cancelled and the program closes at once, leaving the target as it was.
class EndedDuringQuestion : public testing::TestWithParam<int> {};

TEST_P(EndedDuringQuestion, CancelsTheRunAndCloses) {
    Home home;
    home.SetInt(L"Destination", L"IfExist", 2);  // ask
    home.SetInt(L"Destination", L"Type", 0);     // beside the source
    const fs::path source = home.media / "clip.mp4";
    fs::copy_file(test::Media::Get("mp4_h264_aac"), source);
    const fs::path target = home.media / "clip.mkv";
    std::ofstream(target) << "earlier output";

    const pid_t child = test::StartProgram(
        REELSMITH_PROGRAM_PATH, {"--out-format", "MKV", "--convert-files", source.string()},
        home.Environment(std::string("command ") + kConvertAll + "\nmessagebox user\n"));
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WaitForLog(home, child, "messagebox: Destination file already exist"))
        << home.Log();
    kill(child, GetParam());
    EXPECT_EQ(test::WaitForExit(child), std::optional<int>(0)) << home.Log();
    EXPECT_EQ(test::ReadFile(target), "earlier output");
    EXPECT_EQ(home.MediaFiles(), (std::set<std::string>{"clip.mp4", "clip.mkv"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedDuringQuestion, testing::Values(SIGTERM, SIGHUP));

// Under a file-size limit the output's write fails as on a full disk: the track fails, its
// temporary output goes, and the program lives on to close normally.
TEST(RunEnding, AFileSizeLimitFailsTheTrackInsteadOfKillingTheProgram) {
    Home home;
    home.SetInt(L"Destination", L"Type", 0);
    const fs::path source = home.media / "long.mp4";
    fs::copy_file(test::Media::Get("mp4_h264_aac_30s"), source);

    // 64 KiB: the settings and the list stay far below it, the output passes it.
    const pid_t child = test::StartProgram(
        "/bin/bash",
        {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", REELSMITH_PROGRAM_PATH, "--out-format", "MKV",
         "--convert-files", source.string()},
        home.Environment(std::string("command ") + kConvertAll + "\n"));
    ASSERT_GT(child, 0);
    // The log window opens when the run ends.
    ASSERT_TRUE(WaitForLog(home, child, "shown: Log")) << home.Log();
    kill(child, SIGTERM);
    EXPECT_EQ(test::WaitForExit(child), std::optional<int>(0)) << home.Log();
    EXPECT_EQ(home.MediaFiles(), std::set<std::string>{"long.mp4"});
}

// A save killed midway leaves its temporary file beside the list; the next start removes it.
TEST(RunEnding, TheNextStartRemovesTheTemporaryFileOfAKilledSave) {
    Home home;
    const auto run = [&] {
        return test::WaitForExit(
            test::StartProgram(REELSMITH_PROGRAM_PATH, {}, home.Environment("close Reelsmith\n")));
    };
    ASSERT_EQ(run(), std::optional<int>(0));
    fs::path list;
    for (const auto& entry : fs::recursive_directory_iterator(home.dir.path()))
        if (entry.path().filename() == "playlists.bin") list = entry.path();
    ASSERT_FALSE(list.empty());
    const fs::path stale = list.string() + ".q7Rt2k";
    std::ofstream(stale) << "half a list";

    ASSERT_EQ(run(), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(list));
}

}  // namespace
