/*
 * Reads a regular file whole into memory, and replaces a file's content in one step. Writing fills
 * a temporary file in the target's own folder, syncs and closes it, then renames it over the
 * target, so a failure before the rename leaves the old content in place. Both directions keep
 * their descriptors in a small owner that closes them on early returns.
 */
#include "playlist/whole_file.h"

#include "app/text_convert.h"
#include "platform/regular_file.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closing reports late write errors of some file systems, so its result counts.
    bool Close() {
        int fd = fd_;
        // Given up before closing, so the destructor cannot close the same number a second time.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data; the loop goes on with the rest.
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/tmp/a.txt" gives "/tmp".
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ReadWholeFile(std::string& out, const std::wstring& path, std::uint64_t limit) {
    if (path.empty()) return false;
    FileDescriptor file(OpenRegularFileForReading(path));
    if (file.get() < 0) return false;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return false;
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (size >= (std::uint64_t{1} << 32) || size > limit) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes here means the file shrank after its size was taken; the read fails rather
        // than return a tail of zeros.
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    out = std::move(bytes);
    return true;
}

bool WriteWholeFile(const std::string& bytes, const std::wstring& path) {
    std::string target = WideToUtf8(path);
    if (target.empty()) return false;
    // A unique name: several instances of the program may save at the same moment.
    std::vector<char> temp(target.begin(), target.end());
    const std::string suffix = ".XXXXXX";
    temp.insert(temp.end(), suffix.begin(), suffix.end());
    temp.push_back('\0');
    FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) return false;
    const std::string tempPath(temp.data());

    struct stat old {};
    // mkostemp creates the file for its owner alone, so the permissions of the file being replaced
    // are carried over, or 0644 for a new one.
    mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool ok = ::fchmod(file.get(), mode) == 0 && WriteAll(file.get(), bytes.data(), bytes.size()) &&
              ::fsync(file.get()) == 0;
    // Close stands first so that it runs even after an earlier failure.
    ok = file.Close() && ok;
    if (!ok || ::rename(tempPath.c_str(), target.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    FileDescriptor dir(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}
