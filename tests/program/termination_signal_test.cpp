// The real program, ended from outside by the signals a session's end, a lost terminal or Ctrl+C
// send, closes as its close box closes it: it stores its list and ends with 0.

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
using Clock = std::chrono::steady_clock;

pid_t StartIn(const test::TempDir& home) {
    const pid_t child = fork();
    if (child == 0) {
        const std::string root = home.path().string();
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        char* argv[] = {const_cast<char*>(REELSMITH_PROGRAM_PATH), nullptr};
        execv(REELSMITH_PROGRAM_PATH, argv);
        _exit(127);
    }
    return child;
}

// Whether the process has a handler of its own for the signal (the kernel's list of caught
// signals): the program is then ready for it.
bool Catches(pid_t process, int signal) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        return caught & (1ull << (signal - 1));
    }
    return false;
}

bool HasPlaylistsFile(const test::TempDir& home) {
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        if (entry.path().filename() == "playlists.bin") return true;
    return false;
}

class TerminationSignalTest : public testing::TestWithParam<int> {};

TEST_P(TerminationSignalTest, ClosesTheProgramAsItsCloseBoxDoes) {
    const int signal = GetParam();
    test::TempDir home;
    const pid_t child = StartIn(home);
    ASSERT_GT(child, 0);
    // Guards only against a hang: the program is killed after five minutes.
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    int status = 0;
    bool ended = false;
    while (!Catches(child, signal) && Clock::now() < deadline && !(ended = waitpid(child, &status, WNOHANG) == child))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(ended) << "the program ended by itself";
    ASSERT_EQ(kill(child, signal), 0);
    while (!ended && Clock::now() < deadline) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the program did not end";
    }
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    // The list was stored, as at a normal close.
    EXPECT_TRUE(HasPlaylistsFile(home));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, testing::Values(SIGTERM, SIGHUP, SIGINT));

}  // namespace
