#pragma once
// Opening a user's file for reading. Only a regular file is read, and the open never blocks: a
// FIFO given a media or list name would otherwise hold the thread until some writer comes, and a
// device would never end.

#include <string>

// A descriptor open for reading (close-on-exec), or -1 with errno set: the open's own error,
// EISDIR for a folder, EINVAL for a FIFO, socket or device.
int OpenRegularFileForReading(const std::wstring& path);
// Whether path (links followed) names a regular file; false with errno set as above otherwise.
bool IsRegularFile(const std::wstring& path);
