#include "playlist/temp_path_list.h"

#include "app/path_utils.h"
#include "app/text_convert.h"
#include "app/zo_temp_path.h"
#include "platform/program_log.h"
#include "playlist/make_temp_file_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

// The path as one line of the log: each control character is shown by its picture (a line feed
// as U+240A, DEL as U+2421), which no file name mistakes for a character of its own.
std::wstring AsOneLine(const std::wstring& path) {
    std::wstring line = path;
    for (wchar_t& c : line) {
        if (c < 0x20) c = static_cast<wchar_t>(0x2400 + c);
        else if (c == 0x7F) c = 0x2421;
    }
    return line;
}

}  // namespace

std::shared_ptr<ZoTempPath> WriteTempPathList(const std::vector<std::wstring>& paths,
                                              const std::wstring& folder,
                                              const std::wstring& prefix,
                                              const std::wstring& extension) {
    std::wstring name;
    const int fd = CreateTempFileIn(folder, extension, prefix, name);
    if (fd < 0) return nullptr;
    auto holder = std::make_shared<ZoTempPath>(ZoTempPath::Adopt(name));

    // A list's relative entries are looked for beside it first: a relative path given here is
    // made absolute now, so it keeps naming the file in the current folder, never one in the
    // temporary folder.
    std::wstring currentFolder;
    if (char* cwd = ::getcwd(nullptr, 0)) {
        currentFolder = Utf8ToWide(cwd);
        std::free(cwd);
    }
    std::string bytes;
    for (const std::wstring& path : paths) {
        if (path.find_first_of(L"\r\n") != std::wstring::npos) {
            WriteProgramLog(log_component::kAdding,
                            AsOneLine(path) + L": not added: its name holds a line break");
            continue;
        }
        if (IsAbsolutePath(path)) {
            bytes += WideToUtf8(path);
        } else {
            if (currentFolder.empty()) continue;  // no current folder to name it by
            bytes += WideToUtf8(currentFolder + L"/" + path);
        }
        bytes += '\n';
    }
    const bool written = WriteAll(fd, bytes);
    if (::close(fd) != 0 || !written) return nullptr;  // the holder removes the partial file
    return holder;
}
