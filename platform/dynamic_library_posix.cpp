#include "platform/dynamic_library.h"

#include <cstdint>
#include <dlfcn.h>

namespace {
thread_local std::string t_lastError;

// The program's file names are wide text in which U+DC80..U+DCFF stand for bytes that were not
// UTF-8; they go back to those bytes so that such names still open.
std::string PathBytes(const wchar_t* path) {
    std::string out;
    for (; *path; ++path) {
        auto c = static_cast<std::uint32_t>(*path);
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
}  // namespace

HMODULE LoadLibraryW(const wchar_t* path) {
    t_lastError.clear();
    if (!path || !*path) {
        t_lastError = "empty library path";
        return nullptr;
    }
    void* handle = ::dlopen(PathBytes(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = ::dlerror();
        t_lastError = text ? text : "cannot load the library";
    }
    return static_cast<HMODULE>(handle);
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) return nullptr;
    return ::dlsym(module, name);
}

BOOL FreeLibrary(HMODULE module) {
    if (!module) return FALSE;
    return ::dlclose(module) == 0 ? TRUE : FALSE;
}

std::string GetLastLibraryError() { return t_lastError; }
