#pragma once
// Loading shared libraries at run time and finding their exports, with the names and meanings of
// the Windows calls the code is written against. On Linux a module handle is a dlopen handle.

#include "platform/win_types.h"

#include <string>

// Loads the library at the path (or by name through the system's library search when the path has
// no "/"). Returns null on failure; the reason is kept for GetLastLibraryError. The exports are
// resolved at once and kept private to the caller (RTLD_NOW | RTLD_LOCAL). Any thread.
HMODULE LoadLibraryW(const wchar_t* path);
// The export's address, or null when the module lacks it or the module is null.
void* GetProcAddress(HMODULE module, const char* name);
// Drops one reference to the module; false when the module is null or the system refuses.
BOOL FreeLibrary(HMODULE module);
// The loader's text for the last failure of LoadLibraryW on this thread; empty when none.
std::string GetLastLibraryError();
