/*
 * Builds a throwaway directory tree, points a child process at it through environment variables
 * and reads back what the child leaves there. A test places media and settings first, passes the
 * environment to the launch, then polls the log while the child runs. The paths used for settings,
 * script and log all derive from one temporary folder and must agree with the variables. Process
 * state is read from /proc, which ties the helpers to Linux.
 */
#pragma once
// A home of its own for runs of the real program: its settings file, a media folder, the scripted
// answers and the log of the questions and windows the program showed.

#include "platform/registry_hive.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace test {

// A file that cannot be opened gives an empty string, so the log can be polled before it exists.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct ProgramHome {
    // Must stay the first member, because the initialisers of media and log call dir.path().
    TempDir dir;
    std::filesystem::path media = dir.path() / "media";
    std::filesystem::path log = dir.path() / "ui.log";

    ProgramHome() { std::filesystem::create_directories(media); }

    // Settings as the options dialog stores them.
    void SetInt(const std::wstring& key, const std::wstring& name, std::uint32_t value) const {
        // The folder must lie under the XDG_CONFIG_HOME that Environment sets.
        auto hive = OpenFileHive(
            (dir.path() / "config/Quorrin/Reelsmith/current-user.reg").string());
        const std::wstring path = L"Software\\Quorrin\\Reelsmith\\" + key;
        ASSERT_EQ(hive->CreateKey(path, nullptr), ERROR_SUCCESS);
        // A REG_DWORD is stored low byte first: 258 becomes 2, 1, 0, 0.
        RegistryValue stored{REG_DWORD,
                             {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                              static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)}};
        ASSERT_EQ(hive->SetValue(path, name, stored), ERROR_SUCCESS);
    }

    ChildEnvironment Environment(const std::string& script) const {
        const std::string root = dir.path().string();
        return {{"HOME", root},
                {"XDG_CONFIG_HOME", root + "/config"},
                {"XDG_DATA_HOME", root + "/data"},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"REELSMITH_UI_SCRIPT", dir.Write("script.txt", script).string()},
                {"REELSMITH_UI_LOG", log.string()}};
    }

    std::string Log() const { return ReadFile(log); }

    // Lists the folder's direct entries by name; the set makes comparisons independent of
    // directory order.
    std::set<std::string> MediaFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(media))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// A zombie, shown as "Z (zombie)", has exited but not been reaped. This check does not reap it, so
// its exit code can still be collected afterwards.
inline bool Ended(pid_t child) {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("State:", 0) == 0) return line.find('Z') != std::string::npos;
    // Without a readable State line the process is taken as gone.
    return true;
}

// Waits until the program logged the text or ended; true for the text.
inline bool WaitForLog(const ProgramHome& home, pid_t child, const std::string& text) {
    bool seen = false;
    // Rereads the whole log about every 50 ms, with the hang guard as the upper limit.
    WaitUntil([&] { return (seen = home.Log().find(text) != std::string::npos) || Ended(child); },
              [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); },
              static_cast<int>(std::chrono::milliseconds(kChildHangGuard).count()));
    return seen;
}

}  // namespace test
