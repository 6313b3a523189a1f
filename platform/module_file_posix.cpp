/*
 * Reads the path of the running program or of a loaded library from the system and hands it out as
 * wide text cut to the caller's buffer; also keeps an error mode that is only stored and swapped.
 */
#include "platform/module_file.h"

#include "platform/wide_text.h"
#include "platform/win_error.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <string>

UINT SetErrorMode(UINT mode) {
    static std::atomic<UINT> current{0};
    return current.exchange(mode);
}

DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::string path;
    if (!module) {
        char exe[4096];
        ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return 0;
        // readlink writes no NUL, so the length comes from n.
        path.assign(exe, static_cast<std::size_t>(n));
    } else {
        link_map* map = nullptr;
        if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        path = map->l_name;
    }
    std::wstring wide = PlatformUtf8ToWide(path);
    // One place is kept for the NUL: size 5 takes four characters at most.
    DWORD n = std::min<DWORD>(size - 1, static_cast<DWORD>(wide.size()));
    std::wmemcpy(buffer, wide.data(), n);
    buffer[n] = L'\0';
    return n;
}
