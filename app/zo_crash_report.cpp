#include "app/zo_crash_report.h"

#include "app/path_utils.h"
#include "platform/crash_report_handler.h"
#include "platform/known_folders.h"
#include "platform/win_process.h"

#include <vector>

namespace {

constexpr DWORD kPathBufferLength = 10240;

// The temporary folder, or the program's own folder when there is none.
std::wstring CrashFileFolder() {
    std::vector<wchar_t> buffer(kPathBufferLength);
    const DWORD length = GetTempPathW(kPathBufferLength, buffer.data());
    std::wstring path;
    if (length > 0 && length < kPathBufferLength) path.assign(buffer.data(), length);
    if (path.empty() || !DirectoryExists(path)) path = GetModuleFilePath();
    return GetPathDirectory(path);
}

}  // namespace

ZoCrashReport::ZoCrashReport(IZoQueryInterface* registry) {
    if (!registry) return;
    auto parameters = registry->GetInitParam("ZoCrashReport");
    const std::wstring reporter = parameters->GetString("RunProgram", L"");
    if (reporter.empty() || !FileExists(reporter)) return;
    CrashReportSetup setup;
    setup.reporter = reporter;
    setup.arguments = CommandLineToArgs(parameters->GetString("RunArgs", L""));
    setup.folder = CrashFileFolder();
    setup.prefix = parameters->GetString("FilePrefix", L"zoreport");
    setup.extension = L"dmp";
    InstallCrashReportHandler(setup);
}
