#pragma once
// Where the program puts its short-lived files.

#include <string>

// The folder for temporary files, ending with "/": the system's ($TMPDIR when it names an existing
// folder), else /tmp, else the program's own folder.
std::wstring GetTempFolderPath();
