// Runs the real program with files on its command line and without, and ended from outside by a
// signal, each in a home of its own, and looks at what it leaves in its data folder.

#include "playlist/playlist_item_factory.h"
#include "playlist/playlists_file.h"
#include "tests/program/program_home.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr char kConvertAll[] = "43185";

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

fs::path PlaylistsFileIn(const fs::path& home) {
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.path().filename() == "playlists.bin") return entry.path();
    return {};
}

bool HasPlaylistsFile(const test::TempDir& home) { return !PlaylistsFileIn(home.path()).empty(); }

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

// A list of one clip, written by the program's own code to where a session stores its list.
void StoreListOf(const test::ProgramHome& home, const fs::path& clip) {
    auto list = std::make_shared<Playlist>();
    list->name = L"New Playlist";
    list->AddItem(MakeFilePlaylistItem(clip.wstring(), 1.0, kPlaylistItemFile));
    PlaylistsFileData data;
    data.playlists.push_back({1, list, {}});
    data.activeIndex = 0;
    data.playingIndex = 0;
    const fs::path folder = home.dir.path() / "data/Quorrin/Reelsmith";
    fs::create_directories(folder);
    ASSERT_TRUE(SavePlaylistsFile((folder / "playlists.bin").wstring(), data));
}

// After a normal session that kept a list of one clip, a run given another clip shows and converts
// that clip alone and leaves the stored list as it was for the next normal start.
TEST(CommandLineRun, FilesOnTheCommandLineLeaveTheStoredListOutAndAsItWas) {
    test::ProgramHome home;
    home.SetInt(L"Destination", L"Type", 0);  // outputs beside their sources
    const fs::path stored = home.media / "stored.mp4";
    const fs::path named = home.media / "named.mp4";
    fs::copy_file(test::Media::Get("mp4_h264_aac"), stored);
    fs::copy_file(test::Media::Get("mp4_h264_aac"), named);
    StoreListOf(home, stored);

    // A normal session reads the list and stores it again: the bytes of a session's own file.
    ASSERT_EQ(test::WaitForExit(test::StartProgram(REELSMITH_PROGRAM_PATH, {},
                                                   home.Environment("close Reelsmith\n"))),
              std::optional<int>(0));
    const fs::path list = PlaylistsFileIn(home.dir.path());
    const std::string listBytes = test::ReadFile(list);
    ASSERT_NE(listBytes.find(stored.string()), std::string::npos);
    fs::remove(home.log);

    const pid_t child = test::StartProgram(
        REELSMITH_PROGRAM_PATH, {"--out-format", "MKV", "--convert-files", named.string()},
        home.Environment(std::string("command ") + kConvertAll + "\n"));
    ASSERT_GT(child, 0);
    // The log window opens when the run ends.
    ASSERT_TRUE(test::WaitForLog(home, child, "shown: Log")) << home.Log();
    kill(child, SIGTERM);
    EXPECT_EQ(test::WaitForExit(child), std::optional<int>(0)) << home.Log();
    EXPECT_EQ(home.MediaFiles(), (std::set<std::string>{"stored.mp4", "named.mp4", "named.mkv"}));
    EXPECT_EQ(test::ReadFile(list), listBytes);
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
