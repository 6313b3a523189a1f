#include "playlist/temp_path_list.h"

#include "app/path_utils.h"
#include "app/text_convert.h"
#include "app/zo_temp_path.h"
#include "platform/program_log.h"
#include "playlist/make_temp_file_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>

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

// The path as one line of the log, quoted as a shell reads it ($'...', the form GNU ls shows such
// names in): a line feed is "\n", a backslash "\\", a quote "\'", and a byte that is no UTF-8
// (which the codec keeps as U+DC80 and up) "\x" and its value.
std::wstring AsOneLine(const std::wstring& path) {
    std::wstring line = L"$'";
    for (wchar_t c : path) {
        switch (c) {
        case L'\n': line += L"\\n"; break;
        case L'\r': line += L"\\r"; break;
        case L'\t': line += L"\\t"; break;
        case L'\\': line += L"\\\\"; break;
        case L'\'': line += L"\\'"; break;
        default:
            if (c < 0x20 || c == 0x7F || (c >= 0xDC80 && c <= 0xDCFF)) {
                wchar_t code[8];
                std::swprintf(code, 8, L"\\x%02X", static_cast<unsigned>(c) & 0xFF);
                line += code;
            } else {
                line += c;
            }
        }
    }
    return line + L"'";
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
