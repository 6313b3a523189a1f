#pragma once
// Whole-file reads and writes of the program's own files (the playlists file, list files, the
// graph file).

#include <cstdint>
#include <string>

// False when the file does not open, is no regular file (a FIFO never blocks the read), is 4 GiB
// or more, exceeds limit bytes or cannot be read whole. An empty file gives true and no bytes.
bool ReadWholeFile(std::string& out, const std::wstring& path, std::uint64_t limit);
// Writes a temporary file beside the target, flushes it to the disk and renames it over the
// target, so that the target holds either its old or its new content, never a part. False (and
// the old file untouched) when any step fails.
bool WriteWholeFile(const std::string& bytes, const std::wstring& path);
// Removes the temporary files that writes of the file left when the process was killed midway;
// a write in progress in another process keeps its file.
void RemoveStaleTempFiles(const std::wstring& path);
