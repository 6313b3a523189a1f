/*
 * Turns a two-line playback message into one line by putting a colon in place of the first line
 * break.
 */
#include "ui/player/playback_error_text.h"

#include "app/path_utils.h"

std::wstring PlaybackErrorLine(const std::wstring& message, bool fileNameOnly) {
    const std::size_t end = message.find(L"\r\n");
    if (end == std::wstring::npos) return message;
    const std::wstring path = message.substr(end + 2);
    // An empty file name falls back to the whole path below.
    const std::wstring name = fileNameOnly ? GetFileName(path) : path;
    return message.substr(0, end) + L": " + (name.empty() ? path : name);
}
