#pragma once
// The file behind a module handle (dynamic_library.h loads them), and the error-mode call kept for
// its shape.

#include "platform/win_types.h"

// The loader shows no error boxes here; answers the previous mode.
UINT SetErrorMode(UINT mode);
// The file of a loaded module; a null module names the program itself. Cut to the buffer (with its
// NUL); answers the characters written, 0 on failure.
DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size);
