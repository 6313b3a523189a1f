#pragma once
// New temporary files with names of the adding component's kind: prefix, a number, extension.

#include <string>

// Makes a new empty file, readable by its owner only, in the temporary folder (the program's own
// folder when there is none) named prefix + a decimal number + "." + extension (no dot with an
// empty extension), and gives its path in out. The number starts at the tick count and counts
// past names that exist. The file is created exclusively, so a name another process took meanwhile
// (or a link planted there) is passed over and never opened. False when no file could be made.
bool MakeTempFilePath(std::wstring& out, const std::wstring& extension, const std::wstring& prefix);

// The same in the given folder, with the new file left open for writing: its descriptor, which
// the caller closes, or -1.
int CreateTempFileIn(const std::wstring& folder, const std::wstring& extension,
                     const std::wstring& prefix, std::wstring& out);
