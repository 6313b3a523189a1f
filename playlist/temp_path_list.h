#pragma once
// The temporary list through which dropped and command-line paths reach the adding worker.

#include <memory>
#include <string>
#include <vector>

class ZoTempPath;

// Writes the paths, one a line in UTF-8, to a new file prefix + a number + "." + extension in the
// folder (CreateTempFileIn). The file is created exclusively, so an existing file is never opened
// or replaced. A path holding a line break cannot be a line of the list: it is left out, and the
// program's log says so. A relative path is written against the current folder. The holder removes
// the file when the last reference goes. Empty when the file cannot be created or written; nothing
// is left behind then.
std::shared_ptr<ZoTempPath> WriteTempPathList(const std::vector<std::wstring>& paths,
                                              const std::wstring& folder,
                                              const std::wstring& prefix,
                                              const std::wstring& extension);
