// Runs the real program with files on its command line and without, and ended from outside by a
// signal, each in a home of its own, and looks at what it leaves in its data folder.

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;

test::ChildEnvironment HomeOf(const test::TempDir& home) {
    const std::string root = home.path().string();
    return {{"HOME", root},
            {"XDG_CONFIG_HOME", root + "/config"},
            {"XDG_DATA_HOME", root + "/data"},
            {"QT_QPA_PLATFORM", "offscreen"}};
}

// The exit code, or -1000 when the program did not end normally.
int RunIn(const test::TempDir& home, const std::vector<std::string>& args) {
    const fs::path script = home.Write("script.txt", "close Reelsmith\n");
    test::ChildEnvironment environment = HomeOf(home);
    environment.emplace_back("REELSMITH_UI_SCRIPT", script.string());
    return test::WaitForExit(test::StartProgram(REELSMITH_PROGRAM_PATH, args, environment))
        .value_or(-1000);
}

// What the kernel says of the process: whether it has a handler of its own for the signal, and
// whether it has ended (a zombie catches nothing).
struct ProcessState {
    bool catches = false;
    bool ended = false;
};

ProcessState StateOf(pid_t process, int signal) {
    ProcessState state;
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("State:", 0) == 0) state.ended = line.find('Z') != std::string::npos;
        if (line.rfind("SigCgt:", 0) == 0)
            state.catches = std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1));
    }
    return state;
}

bool HasPlaylistsFile(const test::TempDir& home) {
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        if (entry.path().filename() == "playlists.bin") return true;
    return false;
}

TEST(CommandLineRun, FilesOnTheCommandLineKeepThePlaylistsFileOut) {
    test::TempDir plain;
    EXPECT_EQ(RunIn(plain, {}), 0);
    EXPECT_TRUE(HasPlaylistsFile(plain));

    test::TempDir withFiles;
    const std::string missing = (withFiles.path() / "a.mkv").string();
    EXPECT_EQ(RunIn(withFiles, {"--out-format", "mp4", "--convert-files", missing, "b.avi"}), 0);
    EXPECT_FALSE(HasPlaylistsFile(withFiles));

    // The option parser does not know "--no-langs": the files are dropped, and the list is the
    // stored one, kept in the playlists file.
    test::TempDir noLangs;
    EXPECT_EQ(RunIn(noLangs, {"--no-langs", "--convert-files", "b.avi"}), 0);
    EXPECT_TRUE(HasPlaylistsFile(noLangs));
}

// The session's end (SIGTERM), a lost terminal (SIGHUP) and Ctrl+C (SIGINT) close the program as
// its close box does: it ends with 0 and stores its list.
class EndedBySignal : public testing::TestWithParam<int> {};

TEST_P(EndedBySignal, ClosesAsItsCloseBoxDoes) {
    const int signal = GetParam();
    test::TempDir home;
    const pid_t child = test::StartProgram(REELSMITH_PROGRAM_PATH, {}, HomeOf(home));
    ASSERT_GT(child, 0);
    // Once the program handles the signal itself, it is ready for it.
    ProcessState state;
    test::WaitUntil([&] { return (state = StateOf(child, signal)).catches || state.ended; },
                    [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); },
                    static_cast<int>(std::chrono::milliseconds(test::kChildHangGuard).count()));
    EXPECT_TRUE(state.catches) << "the program never handled the signal";
    kill(child, state.catches ? signal : SIGKILL);
    // Nothing: it ended by the signal.
    EXPECT_EQ(test::WaitForExit(child), std::optional<int>(0));
    EXPECT_TRUE(HasPlaylistsFile(home));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, testing::Values(SIGTERM, SIGHUP, SIGINT));

}  // namespace
