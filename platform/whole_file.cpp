/*
 * Reads a file in one piece, and replaces a file so that its name leads to either the old content
 * or the complete new one. WriteWholeFile fills a temporary file beside the target, syncs it,
 * renames it over the target and then syncs the directory. RemoveStaleTempFiles recognises
 * leftovers by the same name pattern, so the pattern must change in both places together.
 */
#include "platform/whole_file.h"

#include "platform/regular_file.h"
#include "platform/wide_text.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns one descriptor and closes it on every way out of a function; a negative value means none.
// Copying is barred because two owners would close the same number twice.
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
        // Cleared first, so the destructor does not close a number that may by then belong to
        // another file.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// write may take only part of the data, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// "a.ini" gives ".", "/a.ini" gives "/" and "/etc/a.ini" gives "/etc".
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary name WriteWholeFile gives: the target's name, "." and six of mkostemp's letters.
constexpr char kTempSuffix[] = ".XXXXXX";
// Must equal the number of X in kTempSuffix; mkostemp needs six at the end of the name.
constexpr size_t kTempLetters = 6;

bool IsTempNameOf(const std::string& name, const std::string& targetName) {
    // For "set.ini" a match has 7 + 1 + 6 = 14 characters. The length is tested first, which keeps
    // the index of the dot in range.
    if (name.size() != targetName.size() + 1 + kTempLetters ||
        name.compare(0, targetName.size(), targetName) != 0 || name[targetName.size()] != '.')
        return false;
    for (size_t i = targetName.size() + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

}  // namespace

bool ReadWholeFile(std::string& out, const std::wstring& path, std::uint64_t limit) {
    if (path.empty()) return false;
    FileDescriptor file(OpenRegularFileForReading(path));
    if (file.get() < 0) return false;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return false;
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    // Files of 4 GiB or more are refused whatever the limit; a size equal to the limit is
    // accepted.
    if (size >= (std::uint64_t{1} << 32) || size > limit) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        // An end of file before the expected size, as when the file shrinks meanwhile, counts as
        // failure.
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    // The caller's string changes only after a complete read.
    out = std::move(bytes);
    return true;
}

bool WriteWholeFile(const std::string& bytes, const std::wstring& path) {
    std::string target = PlatformWideToUtf8(path);
    if (target.empty()) return false;
    // A unique name: several instances of the program may save at the same moment.
    std::vector<char> temp(target.begin(), target.end());
    // The suffix goes in without its own NUL; the next line ends the name, which mkostemp then
    // fills in place.
    temp.insert(temp.end(), kTempSuffix, kTempSuffix + sizeof kTempSuffix - 1);
    temp.push_back('\0');
    FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) return false;
    const std::string tempPath(temp.data());
    // Held while the file is written: RemoveStaleTempFiles leaves a locked one alone.
    ::flock(file.get(), LOCK_EX | LOCK_NB);

    struct stat old {};
    // The new file takes over the old one's permission bits, as the rename would otherwise leave
    // mkostemp's owner-only mode. fchmod ignores the umask, so a new target gets exactly 0644.
    mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool ok = ::fchmod(file.get(), mode) == 0 && WriteAll(file.get(), bytes.data(), bytes.size()) &&
              ::fsync(file.get()) == 0;
    // Close stands first so that it runs even when writing has failed.
    ok = file.Close() && ok;
    if (!ok || ::rename(tempPath.c_str(), target.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    FileDescriptor dir(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The result is not checked, since the new content is already in place under its name.
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

void RemoveStaleTempFiles(const std::wstring& path) {
    const std::filesystem::path target(PlatformWideToUtf8(path));
    const std::string targetName = target.filename().string();
    // An empty path or one ending in a slash has no file name to match against.
    if (targetName.empty()) return;
    std::error_code error;
    std::filesystem::directory_iterator entries(
        target.parent_path().empty() ? "." : target.parent_path(), error);
    if (error) return;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!IsTempNameOf(name, targetName)) continue;
        // Opened without following a link and only when regular: the name may be anything.
        FileDescriptor file(
            ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // A save of another running instance holds its lock.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        ::unlink(entry.path().c_str());
    }
}
