#pragma once

#include "app/i_zo_crash_report.h"
#include "app/i_zo_query_interface.h"

// Creating it installs the process's crash handlers (platform/crash_report_handler.h): a crash
// file named from "FilePrefix" (default "zoreport"), a number and ".dmp" goes into the temporary
// folder, and the reporter "RunProgram" is started with "RunArgs" (split into arguments) followed
// by the file's path. Nothing is installed when "RunProgram" is empty or names no regular file.
// The handlers stay until the process ends, also after the component is released. Main thread,
// before other threads exist.
class ZoCrashReport final : public IZoCrashReport {
public:
    explicit ZoCrashReport(IZoQueryInterface* registry);
};
