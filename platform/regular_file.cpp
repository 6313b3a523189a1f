#include "platform/regular_file.h"

#include "platform/wide_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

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
    // O_NONBLOCK makes opening a FIFO return at once; reads of a regular file ignore it. O_NOCTTY
    // keeps a terminal named instead from becoming the process's own.
    const int fd = ::open(PlatformWideToUtf8(path).c_str(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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

bool ReadRegularFile(const std::wstring& path, std::size_t limit, std::string* out) {
    out->clear();
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) return false;
    // A size known beforehand refuses a long file unread (files under /proc tell none).
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && static_cast<std::uintmax_t>(info.st_size) <= limit;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        const std::size_t room = limit - out->size();
        out->append(buffer, std::min(room, static_cast<std::size_t>(n)));
        ok = static_cast<std::size_t>(n) <= room;
    }
    ::close(fd);
    return ok;
}
