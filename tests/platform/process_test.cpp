/*
 * Checks starting programs, splitting and quoting command lines, finding programs and modules, and
 * expanding environment names. The mutex test runs a peer process through StartPeer and steers it
 * with two named events; the shell test learns its result from the exit code. The remaining tests
 * work inside this process, several of them from tables that put each input beside its expected
 * result.
 */
#include "platform/dynamic_library.h"
#include "platform/module_file.h"
#include "platform/wide_text.h"
#include "platform/win_error.h"
#include "platform/win_process.h"
#include "platform/win_sync.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Starts the peer with its arguments; the handle is the process's.
HANDLE StartPeer(const std::wstring& args) {
    std::string peer = SYNC_PEER_PATH;
    // The program path is quoted so that a space cannot split it. The arguments are added as they
    // are, so the peer gets them as separate words.
    std::wstring line = QuoteCommandLineArg(std::wstring(peer.begin(), peer.end())) + L" " + args;
    PROCESS_INFORMATION info;
    STARTUPINFOW startup;
    // Takes line.data() because CreateProcessW expects a command line buffer it may write to.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return nullptr;
    return info.hProcess;
}

}  // namespace

TEST(Process, NamedMutexAcrossTwoProcesses) {
    for (const wchar_t* mode : {L"release", L"die"}) {
        // The process id keeps test runs side by side from sharing names, and the mode keeps the
        // two rounds apart.
        std::wstring id = L"ZoPeer" + std::to_wstring(GetCurrentProcessId()) + mode;
        // Both events exist before the peer starts. The first is the peer's sign that it holds the
        // mutex, the second tells it to go on.
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, (id + L"-r").c_str());
        HANDLE leave = CreateEventW(nullptr, TRUE, FALSE, (id + L"-x").c_str());
        HANDLE process = StartPeer(id + L" " + mode);
        ASSERT_TRUE(process);
        ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0)
            << "peer did not take the mutex";
        HANDLE mutex = CreateMutexW(nullptr, FALSE, (id + L"-m").c_str());
        // Must follow CreateMutexW directly, before another call can change the last error. The
        // peer made the mutex first, so this call opened the existing one.
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_TIMEOUT);
        // From here the modes part. Either way the wait below must end with plain WAIT_OBJECT_0,
        // not WAIT_ABANDONED, and the exit code tells them apart: 7 for die, 0 for release.
        SetEvent(leave);
        // Released, or freed with the process that ended holding it.
        EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
        DWORD code = STILL_ACTIVE;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        EXPECT_EQ(code, std::wstring(mode) == L"die" ? 7u : 0u);
        ReleaseMutex(mutex);
        for (HANDLE h : {mutex, ready, leave, process}) CloseHandle(h);
    }
}

TEST(Process, OnlyAbsoluteProgramPathsAreStarted) {
    PROCESS_INFORMATION info;
    std::wstring line = L"sync_peer x release";
    EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, &info));
    // A bare name is turned down as a bad path, while an absolute path with nothing there gives
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(CreateProcessW(L"true", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, &info));
    EXPECT_FALSE(CreateProcessW(L"/nonexistent/program", nullptr, nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Process, SearchPathTakesTheFirstAbsoluteFolderWithAnExecutable) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    const auto program = [&](const std::string& folder, fs::perms perms) {
        fs::create_directories(dir.path() / folder);
        const fs::path file = dir.Write(folder + "/tool", "#!/bin/sh\n");
        fs::permissions(file, perms);
        return file;
    };
    program("plain", fs::perms::owner_read | fs::perms::owner_write);  // not executable
    fs::create_directories(dir.path() / "folder" / "tool");            // a folder of that name
    const fs::path first = program("first", fs::perms::owner_all);
    program("second", fs::perms::owner_all);
    program("current", fs::perms::owner_all);
    const std::string d = dir.path().string();
    const std::wstring firstWide = PlatformUtf8ToWide(first.string());

    // The current folder is searched by no entry: not ".", not a relative name, not an empty one.
    fs::path old = fs::current_path();
    // This folder holds an executable tool, so a search that read "." or an empty entry as the
    // current folder would find it and break the third case.
    fs::current_path(dir.path() / "current");
    struct Case {
        std::string path;
        std::wstring found;
    };
    // In the first row, plain lacks the execute bit and folder has a directory named tool, so both
    // are passed over and first wins over second. In the second row, the slash at the end of the
    // entry must not be doubled in the result.
    for (const Case& c : std::vector<Case>{
             {d + "/plain:" + d + "/folder:" + d + "/first:" + d + "/second", firstWide},
             {d + "/first/:" + d + "/second", firstWide},
             {".::current:" + d + "/missing", L""},
         }) {
        test::ScopedEnv path("PATH", c.path.c_str());
        EXPECT_EQ(SearchProgramPath(L"tool"), c.found) << c.path;
    }
    test::ScopedEnv path("PATH", (d + "/first").c_str());
    EXPECT_EQ(SearchProgramPath(L"first/tool"), L"");  // a bare name only
    EXPECT_EQ(SearchProgramPath(L""), L"");
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    fs::current_path(old);
}

TEST(Process, WorkingFolderAndArgumentsReachTheProgram) {
    // /bin/sh is started by path with an argument vector: the text is an argument, not shell input
    // of ours, and the working folder is the one given.
    std::wstring line =
        L"/bin/sh -c \"test \\\"$(pwd)\\\" = /tmp && test \\\"$0\\\" = 'a b'\" \"a b\"";
    PROCESS_INFORMATION info;
    // The shell takes the argument after its script as $0, so comparing that with 'a b' shows the
    // quoted argument arrived in one piece. Exit code 0 needs both tests in the script to hold.
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, L"/tmp",
                               nullptr, &info));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    // Starts at a failing value, so a call that does not fill it in cannot pass for success.
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(info.hProcess);
}

TEST(Process, CommandLineSplittingAndQuotingRoundTrip) {
    struct Case {
        std::wstring line;
        std::vector<std::wstring> args;
    };
    // Backslashes count in pairs only before a quote. In the third row three of them and a quote
    // give one backslash and a literal quote; in the fourth, two before the closing quote give
    // one, and those inside the path stay as they are.
    const Case cases[] = {
        {L"a b  c", {L"a", L"b", L"c"}},
        {L"\"a b\" c", {L"a b", L"c"}},
        {L"a\\\\\\\"b", {L"a\\\"b"}},
        {L"\"c:\\dir\\\\\" x", {L"c:\\dir\\", L"x"}},
        {L"\"\"", {L""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandLineToArgs(c.line), c.args);
        // The rebuilt text may differ from the line, as with the double space in the first row;
        // just the arguments must survive. An empty argument has to be quoted or it would vanish.
        std::wstring rebuilt;
        for (const auto& arg : c.args)
            rebuilt += (rebuilt.empty() ? L"" : L" ") + QuoteCommandLineArg(arg);
        EXPECT_EQ(CommandLineToArgs(rebuilt), c.args);
    }
    std::wstring own = GetCommandLineW();
    EXPECT_NE(own.find(L"platform_tests"), std::wstring::npos);
    EXPECT_NE(std::string(GetCommandLineA()).find("platform_tests"), std::string::npos);
}

TEST(ModuleFile, NamesTheProgramAndALoadedLibrary) {
    wchar_t path[512];
    EXPECT_GT(GetModuleFileNameW(nullptr, path, 512), 0u);
    EXPECT_NE(std::wstring(path).find(L"platform_tests"), std::wstring::npos);
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, 4), 3u);  // cut, with its NUL
    HMODULE module = LoadLibraryW(L"libm.so.6");
    ASSERT_TRUE(module);
    EXPECT_GT(GetModuleFileNameW(module, path, 512), 0u);
    // Loaded by its bare name, yet reported with an absolute path.
    EXPECT_EQ(path[0], L'/');
    EXPECT_NE(std::wstring(path).find(L"libm"), std::wstring::npos);
    FreeLibrary(module);
}

TEST(Process, EnvironmentNamesAreExpandedAndUnknownOnesKept) {
    test::ScopedEnv place("REELSMITH_TEST_PLACE", "/media/clips");
    struct Case {
        const wchar_t* text;
        const wchar_t* expanded;
    };
    // An unknown name keeps its percent signs. In the third row the first two signs pair up around
    // " of ", which is no known name, so the real name after it stays unexpanded.
    const Case cases[] = {
        {L"%REELSMITH_TEST_PLACE%/new", L"/media/clips/new"},
        {L"%REELSMITH_TEST_UNSET%/x", L"%REELSMITH_TEST_UNSET%/x"},
        {L"50% of %REELSMITH_TEST_PLACE%", L"50% of %REELSMITH_TEST_PLACE%"},
        {L"no names", L"no names"},
        {L"%%", L"%%"},
    };
    for (const Case& c : cases) {
        // With no buffer the call returns the size needed, NUL included. The string is made that
        // long and then cut by one, so the comparison leaves the NUL out.
        const DWORD needed = ExpandEnvironmentStringsW(c.text, nullptr, 0);
        std::wstring out(needed, L'\0');
        EXPECT_EQ(ExpandEnvironmentStringsW(c.text, out.data(), needed), needed);
        out.resize(needed - 1);
        EXPECT_EQ(out, c.expanded) << "from " << std::string(c.text, c.text + std::wcslen(c.text));
    }
    wchar_t small[4];
    // The value has 12 characters, so 13 are needed with the NUL; a buffer of 4 still gets that
    // full count as the answer.
    EXPECT_EQ(ExpandEnvironmentStringsW(L"%REELSMITH_TEST_PLACE%", small, 4), 13u);
    EXPECT_EQ(ExpandEnvironmentStringsW(nullptr, small, 4), 0u);
}
