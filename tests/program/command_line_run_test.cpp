// Runs the real program with files on its command line and without, each in a home of its own, and
// looks at what it leaves in its data folder.

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The exit code, or -1000 when the program did not end normally.
int RunIn(const test::TempDir& home, const std::vector<std::string>& args) {
    const fs::path script = home.Write("script.txt", "close Reelsmith\n");
    const std::string root = home.path().string();
    const pid_t child = test::StartProgram(REELSMITH_PROGRAM_PATH, args,
                                           {{"HOME", root},
                                            {"XDG_CONFIG_HOME", root + "/config"},
                                            {"XDG_DATA_HOME", root + "/data"},
                                            {"REELSMITH_UI_SCRIPT", script.string()},
                                            {"QT_QPA_PLATFORM", "offscreen"}});
    return test::WaitForExit(child).value_or(-1000);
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

}  // namespace
