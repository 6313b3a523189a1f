/*
 * Answers the Windows attribute and folder calls from stat, access and mkdir, deriving the hidden
 * flag from the last part of the path.
 */
#include "platform/file_attributes.h"

#include "platform/wide_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

DWORD GetFileAttributesW(const wchar_t* path) {
    if (!path || !*path) return INVALID_FILE_ATTRIBUTES;
    const std::string native = PlatformWideToUtf8(path);
    struct stat st {};
    // stat follows symbolic links, so a link whose target is gone counts as a missing path.
    if (::stat(native.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Trailing slashes would leave an empty last part: "/a/.b/" is cut to "/a/.b", which gives
    // ".b". The path "/" keeps its one slash.
    std::string trimmed = native;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    // "." and ".." name folders by position and are not hidden.
    if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (::access(native.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectoryW(const wchar_t* path, void* security) {
    if (!path || !*path || security) return FALSE;
    // The process umask still takes bits away from 0777.
    return ::mkdir(PlatformWideToUtf8(path).c_str(), 0777) == 0 ? TRUE : FALSE;
}
