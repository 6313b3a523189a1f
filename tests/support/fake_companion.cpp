#include "tests/support/fake_companion.h"

#include "platform/registry.h"
#include "platform/utf16_bytes.h"
#include "platform/wide_path.h"
#include "tests/support/wait_until.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace test {

namespace {

constexpr wchar_t kKey[] = L"Software\\Quorrin\\Tonesphere";

void SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    std::vector<BYTE> bytes = WideToUtf16Bytes(text);
    // REG_SZ data ends in a UTF-16 zero, two bytes, and the size passed below counts it.
    bytes.insert(bytes.end(), {0, 0});
    RegSetValueExW(key, name, 0, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
}

}  // namespace

FakeCompanion::FakeCompanion(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    for (const char* name : {kPlayer, kUpdater, kReporter})
        std::filesystem::copy_file(FAKE_COMPANION_PROGRAM, folder_ / name,
                                   std::filesystem::copy_options::overwrite_existing);
    RecordInstallation(folder_, /*withProgramName=*/true);
}

void FakeCompanion::RecordInstallation(const std::filesystem::path& folder,
                                       bool withProgramName) const {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    SetText(key, L"", WideFromPath(folder));
    // The constructor has already stored a name, so recording without one means deleting it;
    // merely not writing would keep the old value.
    if (withProgramName) SetText(key, L"program_exe_name", WideFromPath(kPlayer));
    else RegDeleteValueW(key, L"program_exe_name");
    RegCloseKey(key);
}

FakeCompanion::~FakeCompanion() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quorrin", 0, KEY_READ | KEY_WRITE, &key) !=
        ERROR_SUCCESS)
        return;
    RegDeleteKeyW(key, L"Tonesphere");
    RegCloseKey(key);
}

std::vector<std::vector<std::string>> FakeCompanion::Runs(const std::string& program) const {
    std::vector<std::vector<std::string>> runs;
    // A program that has not run yet has no file, which gives an empty list. A run without
    // arguments is an empty line and still counts, as an empty inner list.
    std::ifstream in(folder_ / (program + ".runs"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> arguments;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) arguments.push_back(field);
        runs.push_back(std::move(arguments));
    }
    return runs;
}

std::vector<std::vector<std::string>> FakeCompanion::WaitForRuns(const std::string& program,
                                                                 std::size_t count) const {
    // The program runs on its own: its record is the event waited for, the deadline only guards
    // against a run that never comes.
    std::vector<std::vector<std::string>> runs;
    // Each poll replaces runs, so the last reading is returned even when the wait gave up.
    WaitUntil([&] { return (runs = Runs(program)).size() >= count; },
              [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    return runs;
}

}  // namespace test
