#pragma once
// Starting another program and leaving it to run. Main thread.

#include <string>

// Starts the program (an absolute path) with the arguments (a command line split by the Windows
// rules, so quote each argument with QuoteCommandLineArg) in the folder, or in the current folder
// when folder is empty. False when it could not be started. Nothing waits for it.
bool StartProgram(const std::wstring& program, const std::wstring& arguments,
                  const std::wstring& folder);
