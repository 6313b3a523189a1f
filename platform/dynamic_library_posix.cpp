/*
 * Carries the Windows library calls over to dlopen, dlsym and dlclose, passing the handle through
 * unchanged and keeping an error text per thread for loading alone.
 */
#include "platform/dynamic_library.h"

#include "platform/wide_text.h"

#include <cstdint>
#include <dlfcn.h>

namespace {
thread_local std::string t_lastError;
}  // namespace

HMODULE LoadLibraryW(const wchar_t* path) {
    t_lastError.clear();
    if (!path || !*path) {
        t_lastError = "empty library path";
        return nullptr;
    }
    void* handle = ::dlopen(PlatformWideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may answer null, and its text lasts only until a later dl call, so it is copied
        // at once.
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
