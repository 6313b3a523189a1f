/*
 * Makes temporary files by trying numbered names until an exclusive create succeeds.
 * MakeTempFilePath closes the descriptor that CreateTempFileIn opened but leaves the empty file in
 * place, which keeps the name taken until the caller uses it.
 */
#include "playlist/make_temp_file_path.h"

#include "app/stopwatch.h"
#include "app/temp_folder.h"
#include "app/text_convert.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Names taken in a row before giving up: only a folder that someone fills on purpose gets there.
constexpr int kMaxAttempts = 100000;

}  // namespace

int CreateTempFileIn(const std::wstring& folder, const std::wstring& extension,
                     const std::wstring& prefix, std::wstring& out) {
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'/') base += L'/';
    const std::wstring suffix = extension.empty() ? std::wstring() : L"." + extension;
    // Unsigned, so counting past 4294967295 goes on from 0 instead of overflowing.
    std::uint32_t number = GetTickCount();
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt, ++number) {
        const std::wstring candidate = base + prefix + std::to_wstring(number) + suffix;
        const int fd = ::open(WideToUtf8(candidate).c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            out = candidate;
            return fd;
        }
        // Only a taken name is worth another number; an error such as a missing folder would most
        // likely meet the next one too.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool MakeTempFilePath(std::wstring& out, const std::wstring& extension,
                      const std::wstring& prefix) {
    const int fd = CreateTempFileIn(GetTempFolderPath(), extension, prefix, out);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
