#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1000;
    std::string log;
};

// Starts the program with a script of answers and waits for its end; a run that has not ended
// after the hang guard is killed and reported as such.
ProgramRun RunProgram(const fs::path& program, const std::vector<std::string>& args,
                      const std::string& script, const test::TempDir& dir) {
    fs::path scriptPath = dir.Write("script.txt", script);
    fs::path logPath = dir.path() / "questions.log";
    fs::remove(logPath);
    const pid_t child = test::StartProgram(program.string(), args,
                                           {{"REELSMITH_UI_SCRIPT", scriptPath.string()},
                                            {"REELSMITH_UI_LOG", logPath.string()},
                                            {"QT_QPA_PLATFORM", "offscreen"}});
    ProgramRun run;
    const std::optional<int> exitCode = test::WaitForExit(child);
    if (!exitCode) {
        ADD_FAILURE() << "the program did not end normally";
        return run;
    }
    run.exitCode = *exitCode;
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    run.log = text.str();
    return run;
}

}  // namespace

TEST(Program, PlainStartShowsTheMainWindowAndEndsWithZeroWhenItIsClosed) {
    test::TempDir dir;
    ProgramRun run = RunProgram(REELSMITH_PROGRAM_PATH, {}, "close Reelsmith\n", dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.log.find("Program error"), std::string::npos) << run.log;
}

TEST(Program, WithoutTheSkinLibraryItReportsProgramErrorUnlessNativeSkinIsAsked) {
    // A copy of the program alone in a folder: no skin library beside it.
    test::TempDir dir;
    fs::path copy = dir.path() / "reelsmith";
    fs::copy_file(REELSMITH_PROGRAM_PATH, copy);
    ProgramRun failed = RunProgram(copy, {}, "messagebox 1\nclose Reelsmith\n", dir);
    EXPECT_EQ(failed.exitCode, -1);
    EXPECT_NE(failed.log.find("messagebox: Program error"), std::string::npos) << failed.log;

    ProgramRun native = RunProgram(copy, {"--native-skin"}, "close Reelsmith\n", dir);
    EXPECT_EQ(native.exitCode, 0);
    EXPECT_EQ(native.log.find("Program error"), std::string::npos) << native.log;

    // The switch's letters in the program's path or in a file name are not the switch.
    fs::path lettered = dir.path() / "--native-skin" / "reelsmith";
    fs::create_directories(lettered.parent_path());
    fs::copy_file(REELSMITH_PROGRAM_PATH, lettered);
    ProgramRun inPaths = RunProgram(lettered, {"--convert-files", "clip--native-skin.mkv"},
                                    "messagebox 1\nclose Reelsmith\n", dir);
    EXPECT_EQ(inPaths.exitCode, -1);
    EXPECT_NE(inPaths.log.find("messagebox: Program error"), std::string::npos) << inPaths.log;
}
