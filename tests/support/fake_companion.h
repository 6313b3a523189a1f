#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

// A companion player installed in a folder, as the products catalogue finds it: the key
// Software\Quorrin\Tonesphere of the current user's registry names the folder and the program file,
// and the player, its updater and its crash reporter are copies of a small program that records
// the arguments of each run. The registry must be set up (memory or file) before it is made.
class FakeCompanion {
public:
    explicit FakeCompanion(std::filesystem::path folder);
    ~FakeCompanion();
    FakeCompanion(const FakeCompanion&) = delete;
    FakeCompanion& operator=(const FakeCompanion&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // Records an installation in another folder, with or without the program's file name (the
    // constructor records its own folder with it).
    void RecordInstallation(const std::filesystem::path& folder, bool withProgramName) const;
    // Waits (up to the hang guard of pump_messages.h) until the program ran `count` times in all,
    // and returns the arguments of each run in order; fewer when the time ran out.
    std::vector<std::vector<std::string>> WaitForRuns(const std::string& program,
                                                      std::size_t count) const;
    std::vector<std::vector<std::string>> Runs(const std::string& program) const;

    static constexpr const char* kPlayer = "tonesphere";
    static constexpr const char* kUpdater = "update_manager.exe";
    static constexpr const char* kReporter = "crash_report.exe";

private:
    std::filesystem::path folder_;
};

}  // namespace test
