#include "app/open_with_desktop.h"

#include "app/path_utils.h"
#include "app/program_log.h"
#include "platform/win_process.h"

namespace {

bool IsAddress(const std::wstring& target) {
    return target.find(L"://") != std::wstring::npos || target.rfind(L"mailto:", 0) == 0;
}

void LogFailure(const std::wstring& target, const std::wstring& reason) {
    WriteProgramLog(L"Cannot open " + target + L": " + reason);
}

}  // namespace

std::wstring DesktopOpenerFailureReason(unsigned long exitCode) {
    // The opener's documented exit codes.
    switch (exitCode) {
    case 1: return L"the desktop's opener refused it";
    case 2: return L"it does not exist";
    case 3: return L"the desktop has no program that opens it";
    case 4: return L"the program the desktop chose could not open it";
    default: return L"the desktop's opener ended with code " + std::to_wstring(exitCode);
    }
}

bool OpenWithDesktop(const std::wstring& target) {
    // Neither a relative path nor anything starting with "-" may reach the opener: it would read
    // the one against its own folder and the other as an option.
    if (target.empty() || (!IsAddress(target) && !IsAbsolutePath(target)) || target.front() == L'-') {
        LogFailure(target, L"it is neither an absolute path nor an address");
        return false;
    }
    const std::wstring opener = FindDesktopOpener();
    if (opener.empty()) {
        LogFailure(target, L"the desktop's opener (xdg-open, package xdg-utils) is not installed");
        return false;
    }
    const bool started = StartWatchedProcess(opener, {target}, [target](DWORD exitCode) {
        if (exitCode != 0) LogFailure(target, DesktopOpenerFailureReason(exitCode));
    });
    if (!started) LogFailure(target, L"the desktop's opener " + opener + L" could not be started");
    return started;
}
