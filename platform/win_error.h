/*
 * Lets calls that answer only FALSE, null or the like tell why: they leave one of these codes for
 * the same thread to read.
 */
#pragma once
// Error codes of the Windows interfaces of this layer, and the calling thread's last error.

#include "platform/win_types.h"

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
// Can accompany a valid handle: CreateMutexW sets it when the named object existed already.
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Read it right after the call in question, since a later call may replace the code.
DWORD GetLastError();
void SetLastError(DWORD code);
