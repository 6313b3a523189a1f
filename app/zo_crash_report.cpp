/*
 * Gathers the reporter, its arguments and the parts of the crash file's name once, at
 * construction, and hands them over in one call, so parameters changed later have no effect.
 */
#include "app/zo_crash_report.h"

#include "app/path_utils.h"
#include "app/temp_folder.h"
#include "platform/crash_report_handler.h"
#include "platform/win_process.h"

ZoCrashReport::ZoCrashReport(IZoQueryInterface* registry) {
    // Without a registry there are no parameters to read.
    if (!registry) return;
    auto parameters = registry->GetInitParam("ZoCrashReport");
    const std::wstring reporter = parameters->GetString("RunProgram", L"");
    if (reporter.empty() || !FileExists(reporter)) return;
    CrashReportSetup setup;
    setup.reporter = reporter;
    setup.arguments = CommandLineToArgs(parameters->GetString("RunArgs", L""));
    setup.folder = GetTempFolderPath();
    setup.prefix = parameters->GetString("FilePrefix", L"zoreport");
    setup.extension = L"dmp";
    InstallCrashReportHandler(setup);
}
