// Runs the real program with files on its command line and without, each in a home of its own, and
// looks at what it leaves in its data folder.

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The exit code, or -1000 when the program had to be killed.
int RunIn(const test::TempDir& home, const std::vector<std::string>& args) {
    const fs::path script = home.Write("script.txt", "close Reelsmith\n");
    pid_t child = fork();
    if (child == 0) {
        const std::string root = home.path().string();
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("REELSMITH_UI_SCRIPT", script.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv{const_cast<char*>(REELSMITH_PROGRAM_PATH)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(REELSMITH_PROGRAM_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000;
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

    // "--no-langs" does not drop the files: the list still stays out of the playlists file.
    test::TempDir noLangs;
    EXPECT_EQ(RunIn(noLangs, {"--no-langs", "--convert-files", "b.avi"}), 0);
    EXPECT_FALSE(HasPlaylistsFile(noLangs));
}

}  // namespace
