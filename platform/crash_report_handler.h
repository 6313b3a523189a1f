#pragma once
// What happens when the process faults: on SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT (abort, and
// so an uncaught exception or a pure virtual call) a crash file is written into a folder and a
// reporter program is started with the file's path as its last argument; then the process ends.
// The crash file holds the signal, the registers and the stack frames, written with
// async-signal-safe calls only. SIGINT and SIGTERM are never crashes.
//
// When the file cannot be written or the reporter cannot be started, the file is removed and the
// signal takes its default course. A fault inside the handler ends the process at once; a fault
// on another thread while one is being reported waits for that report.

#include <string>
#include <vector>

struct CrashReportSetup {
    std::wstring reporter;                // absolute path of the program to start
    std::vector<std::wstring> arguments;  // given before the crash file's path
    std::wstring folder;                  // where the crash file goes
    std::wstring prefix;     // the file's name: prefix, a number, "." and the extension
    std::wstring extension;  // without the dot; none when empty
};

// Installs the handlers for the whole process; they stay until it ends, and a later call replaces
// the setup. The calling thread also gets a stack of its own for them, so that a stack overflow
// is reported too. Main thread, before other threads exist.
void InstallCrashReportHandler(const CrashReportSetup& setup);

// The exit status of a process whose crash was reported: 128 + the signal number, as a shell
// shows a process ended by that signal.
constexpr int CrashReportedExitCode(int signal) { return 128 + signal; }
