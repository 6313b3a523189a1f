#pragma once

#include <string>

// The playback's error message ("Cannot find a file" + "\r\n" + the item's path, or the text alone)
// as one line: "Cannot find a file: /videos/clip.mp4", with the file's name alone in place of the
// path when fileNameOnly is set (the status line is short).
std::wstring PlaybackErrorLine(const std::wstring& message, bool fileNameOnly);
