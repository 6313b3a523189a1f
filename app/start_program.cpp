/*
 * Builds one command line from the quoted program path and the ready-made arguments and launches
 * it as a separate process.
 */
#include "app/start_program.h"

#include "platform/win_process.h"
#include "platform/win_sync.h"

bool StartProgram(const std::wstring& program, const std::wstring& arguments,
                  const std::wstring& folder) {
    std::wstring commandLine = QuoteCommandLineArg(program);
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    // CreateProcessW may write into the command line, hence the mutable buffer.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    CloseHandle(process.hProcess);
    return true;
}
