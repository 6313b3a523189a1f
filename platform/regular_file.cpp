#include "platform/regular_file.h"

#include "platform/wide_text.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRegularMode(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return true;
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return false;
}

}  // namespace

int OpenRegularFileForReading(const std::wstring& path) {
    // O_NONBLOCK makes opening a FIFO return at once; reads of a regular file ignore it.
    const int fd = ::open(PlatformWideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && IsRegularMode(info)) return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

bool IsRegularFile(const std::wstring& path) {
    struct stat info {};
    return ::stat(PlatformWideToUtf8(path).c_str(), &info) == 0 && IsRegularMode(info);
}
