#include "playlist/temp_path_list.h"

#include "app/text_convert.h"
#include "app/zo_temp_path.h"
#include "playlist/make_temp_file_path.h"

#include <unistd.h>

#include <cerrno>

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::shared_ptr<ZoTempPath> WriteTempPathList(const std::vector<std::wstring>& paths, const std::wstring& folder,
                                              const std::wstring& prefix, const std::wstring& extension) {
    std::wstring name;
    const int fd = CreateTempFileIn(folder, extension, prefix, name);
    if (fd < 0) return nullptr;
    auto holder = std::make_shared<ZoTempPath>(ZoTempPath::Adopt(name));

    std::string bytes;
    for (const std::wstring& path : paths) {
        if (path.find_first_of(L"\r\n") != std::wstring::npos) continue;
        bytes += WideToUtf8(path);
        bytes += '\n';
    }
    const bool written = WriteAll(fd, bytes);
    if (::close(fd) != 0 || !written) return nullptr;  // the holder removes the partial file
    return holder;
}
