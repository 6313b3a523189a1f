/*
 * Asks the desktop's file manager over the session bus to show the files selected, and opens the
 * plain folder when that fails. The request is made by running the gdbus tool, whose exit code
 * tells whether the service answered. Each path is percent-encoded into a URI, the URIs are joined
 * into one quoted list, and that list is quoted again as a single command-line argument.
 */
#include "playlist/open_folder_and_select_files.h"

#include "app/open_with_desktop.h"
#include "app/text_convert.h"
#include "platform/uri_path.h"
#include "platform/win_process.h"
#include "platform/win_sync.h"
#include "platform/win_user.h"

#include <vector>

namespace {

constexpr wchar_t kBusTool[] = L"/usr/bin/gdbus";
// Longer than the 5 seconds given to the tool itself, so a silent service normally ends in the
// tool's own failure code.
constexpr DWORD kBusWaitMs = 10000;

bool ShowItemsOnBus(const std::set<std::wstring>& files) {
    std::vector<std::wstring> args = {
        kBusTool,
        L"call",
        L"--session",
        L"--timeout",
        L"5",
        L"--dest",
        L"org.freedesktop.FileManager1",
        L"--object-path",
        L"/org/freedesktop/FileManager1",
        L"--method",
        L"org.freedesktop.FileManager1.ShowItems",
        Utf8ToWide(MakeShowItemsArgument(files)),
        L"''",
    };
    std::wstring commandLine;
    for (const auto& arg : args) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += QuoteCommandLineArg(arg);
    }
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(kBusTool, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    // Starts as a failure. When the wait runs out, the tool is not ended; only its handle is
    // closed.
    DWORD exitCode = 1;
    bool answered = WaitForSingleObject(process.hProcess, kBusWaitMs) == WAIT_OBJECT_0 &&
                    GetExitCodeProcess(process.hProcess, &exitCode) && exitCode == 0;
    CloseHandle(process.hProcess);
    return answered;
}

}  // namespace

std::string MakeFileUri(const std::wstring& path) {
    return "file://" + PercentEncodePath(WideToUtf8(path));
}

std::string MakeShowItemsArgument(const std::set<std::wstring>& files) {
    std::string argument = "[";
    for (const auto& file : files) {
        // More than the opening bracket means an entry is already there.
        if (argument.size() > 1) argument += ", ";
        argument += "'" + MakeFileUri(file) + "'";
    }
    return argument + "]";
}

void OpenFolderAndSelectFiles(const std::wstring& folder, const std::set<std::wstring>& files) {
    if (!files.empty() && ShowItemsOnBus(files)) return;
    // Without the file manager's service the folder itself is opened.
    OpenWithDesktop(folder);
}
