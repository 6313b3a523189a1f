/*
 * Splits and joins paths as plain text, and asks the system only for the program's own location
 * and for whether a path exists. The joining functions build on GetPathDirectory, which keeps the
 * trailing separator so that a name can be appended directly.
 */
#include "app/path_utils.h"

#include "app/text_convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {
constexpr wchar_t kSeparator = L'/';

// False on any stat failure, a denied folder included; links are followed to their target.
bool StatPath(const std::wstring& path, struct stat& st) {
    if (path.empty()) return false;
    return ::stat(WideToUtf8(path).c_str(), &st) == 0;
}
}  // namespace

bool IsAbsolutePath(const std::wstring& path) { return !path.empty() && path[0] == kSeparator; }

// "/a/b.txt" gives "/a/"; a relative path comes back unchanged.
std::wstring GetPathDirectory(const std::wstring& path) {
    if (!IsAbsolutePath(path)) return path;
    size_t last = path.rfind(kSeparator);
    return path.substr(0, last + 1);
}

std::wstring MakeAbsolutePath(const std::wstring& path, const std::wstring& baseFilePath) {
    if (IsAbsolutePath(path)) return path;
    return GetPathDirectory(baseFilePath) + path;
}

std::wstring GetModuleFilePath() {
    std::vector<char> buffer(10240);
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    return Utf8ToWide(std::string(buffer.data(), static_cast<size_t>(n)));
}

// When the program's own path cannot be read, the path comes back as given.
std::wstring MakeModuleRelativePath(const std::wstring& path) {
    return MakeAbsolutePath(path, GetModuleFilePath());
}

std::wstring GetFileName(const std::wstring& path) {
    size_t last = path.rfind(kSeparator);
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

// Only the last dot counts: "a.tar.gz" gives "a.tar", and ".cfg" an empty title.
std::wstring GetFileTitle(const std::wstring& path) {
    std::wstring name = GetFileName(path);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring GetFileExtension(const std::wstring& path) {
    std::wstring name = GetFileName(path);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

// Anything but a directory counts, devices and sockets included.
bool FileExists(const std::wstring& path) {
    struct stat st {};
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::wstring& path) {
    struct stat st {};
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsCueTrackPath(const std::wstring& path) {
    static const std::wstring kPrefix = L"\\\\.\\CUE?";
    // The prefix fills places 0 to 7, the digits 8 and 9, the colon 10, so 12 characters leave at
    // least one for the sheet's path.
    if (path.size() < 12 || path.compare(0, 8, kPrefix) != 0) return false;
    auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    return digit(path[8]) && digit(path[9]) && path[10] == L':';
}

std::wstring StripCueTrackPrefix(const std::wstring& path) {
    return IsCueTrackPath(path) ? path.substr(11) : path;
}
