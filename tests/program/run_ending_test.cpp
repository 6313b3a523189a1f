// Runs the real program through a conversion that ends from outside: a close asked by the session
// while a question waits, a file-size limit, and a save that a kill cut short. Each run has a home
// of its own; the test reads what the program left there and what it logged of its windows.

#include "platform/registry_hive.h"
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
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr char kConvertAll[] = "43185";

struct Home {
    test::TempDir dir;
    fs::path media = dir.path() / "media";
    fs::path log = dir.path() / "ui.log";

    Home() { fs::create_directories(media); }

    // Settings as the options dialog stores them.
    void SetInt(const std::wstring& key, const std::wstring& name, std::uint32_t value) const {
        auto hive = OpenFileHive(
            (dir.path() / "config/Quorrin/Reelsmith/current-user.reg").string());
        const std::wstring path = L"Software\\Quorrin\\Reelsmith\\" + key;
        ASSERT_EQ(hive->CreateKey(path, nullptr), ERROR_SUCCESS);
        RegistryValue stored{REG_DWORD,
                             {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                              static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)}};
        ASSERT_EQ(hive->SetValue(path, name, stored), ERROR_SUCCESS);
    }

    test::ChildEnvironment Environment(const std::string& script) const {
        const std::string root = dir.path().string();
        return {{"HOME", root},
                {"XDG_CONFIG_HOME", root + "/config"},
                {"XDG_DATA_HOME", root + "/data"},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"REELSMITH_UI_SCRIPT", dir.Write("script.txt", script).string()},
                {"REELSMITH_UI_LOG", log.string()}};
    }

    std::string Log() const {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::set<std::string> MediaFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(media))
            names.insert(entry.path().filename().string());
        return names;
    }
};

bool Ended(pid_t child) {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("State:", 0) == 0) return line.find('Z') != std::string::npos;
    return true;
}

// Waits until the program logged the text or ended; true for the text.
bool WaitForLog(const Home& home, pid_t child, const std::string& text) {
    bool seen = false;
    test::WaitUntil(
        [&] { return (seen = home.Log().find(text) != std::string::npos) || Ended(child); },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); },
        static_cast<int>(std::chrono::milliseconds(test::kChildHangGuard).count()));
    return seen;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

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
    EXPECT_EQ(ReadFile(target), "earlier output");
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
