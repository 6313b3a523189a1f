#pragma once
// Starting programs, opening documents with the desktop's handler, and the process's own command
// line. Nothing goes through a shell: a program is started by its absolute path (SearchProgramPath
// is the one way to find it on the search path), and arguments travel as an argument vector.

#include "platform/win_types.h"

#include <functional>
#include <string>
#include <vector>

struct STARTUPINFOW {
    DWORD cb = sizeof(STARTUPINFOW);
};

struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;  // signalled when the process ends; close with CloseHandle
    HANDLE hThread = nullptr;   // not made here: always null
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};

// applicationName must be an absolute path (ERROR_PATH_NOT_FOUND otherwise); when it is null, the
// first word of commandLine must be one. commandLine is split by the Windows rules (quotes and
// backslashes) into the argument vector, its first word becoming argv[0]; null means argv[0] alone.
// currentDirectory, when given, is the new process's working folder. Handles are not inherited.
BOOL CreateProcessW(const wchar_t* applicationName, wchar_t* commandLine, void* processAttributes,
                    void* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    void* environment, const wchar_t* currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* info);
// STILL_ACTIVE while it runs; a process ended by a signal reports 128 + the signal number.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// The desktop's opener of files and addresses (the system's xdg-open, by absolute path); empty when
// it is not installed.
std::wstring FindDesktopOpener();

// Starts program (an absolute path to an executable file) with the arguments as they are, in the
// current folder, and calls ended with its exit code (128 + the signal's number when a signal ended
// it) on the thread that reaps it; an exception ended throws is dropped. False, and ended never
// called, when it cannot be started.
bool StartWatchedProcess(const std::wstring& program, const std::vector<std::wstring>& args,
                         std::function<void(DWORD exitCode)> ended);

// The absolute path of the first executable file called name (a bare file name) in the folders of
// PATH; empty when none has it. Only absolute folders are searched: an empty or relative entry
// would mean the current folder, where anybody may have put a file of that name.
std::wstring SearchProgramPath(const std::wstring& name);

// The whole command line: the arguments the process was started with, each quoted by the Windows
// rules where needed, joined by blanks. The narrow form is the same text in UTF-8.
const wchar_t* GetCommandLineW();
const char* GetCommandLineA();

// The text with each %NAME% replaced by that environment variable's value; a name that is not set
// stays as written. Answers the characters needed with the NUL, copying them only when size holds
// them; 0 for a null source.
DWORD ExpandEnvironmentStringsW(const wchar_t* source, wchar_t* destination, DWORD size);

// The Windows splitting rules, also used by CreateProcessW.
std::vector<std::wstring> CommandLineToArgs(const std::wstring& commandLine);
std::wstring QuoteCommandLineArg(const std::wstring& arg);
