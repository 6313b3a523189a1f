#pragma once
// Opening a user's file for reading. Only a regular file is read, and the open never blocks: a
// FIFO given a media or list name would otherwise hold the thread until some writer comes, and a
// device would never end.

#include <cstddef>
#include <string>

// A descriptor open for reading (close-on-exec), or -1 with errno set: the open's own error,
// EISDIR for a folder, EINVAL for a FIFO, socket or device.
int OpenRegularFileForReading(const std::wstring& path);
// Whether path (links followed) names a regular file; false with errno set as above otherwise.
bool IsRegularFile(const std::wstring& path);
// Reads the regular file whole into out, opened as above. False when it does not open, a read
// fails or it holds more than limit bytes; out then keeps what was read (never more than limit
// bytes), so a caller that only needs a file's start may still use it.
bool ReadRegularFile(const std::wstring& path, std::size_t limit, std::string* out);
