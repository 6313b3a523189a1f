#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1000;
    std::string log;
};

// Starts the program with a script of answers and waits for it; a run that does not end within a
// minute is killed and reported as such.
ProgramRun RunProgram(const fs::path& program, const std::vector<std::string>& args, const std::string& script,
               const test::TempDir& dir) {
    fs::path scriptPath = dir.Write("script.txt", script);
    fs::path logPath = dir.path() / "questions.log";
    fs::remove(logPath);
    pid_t child = fork();
    if (child == 0) {
        setenv("REELSMITH_UI_SCRIPT", scriptPath.c_str(), 1);
        setenv("REELSMITH_UI_LOG", logPath.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the program did not end";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) run.exitCode = static_cast<signed char>(WEXITSTATUS(status));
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
}
