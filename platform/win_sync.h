#pragma once
// Kernel objects and waiting: events, mutexes (also named across processes), critical sections and
// thread handles. Handles are closed with CloseHandle; a closed or unknown handle is refused with
// ERROR_INVALID_HANDLE.
//
// Named objects live beside other processes of the same user: a folder of the user's own under
// $XDG_RUNTIME_DIR (else the temporary folder) holds a lock file per object. A named mutex is owned
// across processes through a file lock, so the lock of a process that ends is freed with it. A
// named event keeps its state in a small shared file; waiters of other processes see a change
// within about 10 ms, waiters of this process at once.

#include "platform/win_types.h"

#include <functional>
#include <mutex>

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED_0 = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
void Sleep(DWORD milliseconds);

// Security attributes are not used by this layer; the parameter keeps the call's shape.
HANDLE CreateEventW(void* security, BOOL manualReset, BOOL initialState, const wchar_t* name);
HANDLE OpenEventW(DWORD access, BOOL inherit, const wchar_t* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// A named object that existed already answers its handle and sets ERROR_ALREADY_EXISTS.
HANDLE CreateMutexW(void* security, BOOL initialOwner, const wchar_t* name);
BOOL ReleaseMutex(HANDLE mutex);
BOOL CloseHandle(HANDLE handle);

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// A thread whose handle is signalled when its function returns; the exit code is its result. An
// exception that leaves the function ends the thread with ERROR_UNHANDLED_EXCEPTION (reported on
// stderr). Null with ERROR_NOT_ENOUGH_MEMORY when no thread can be started.
using LPTHREAD_START_ROUTINE = DWORD (*)(void*);
HANDLE CreateThread(void* security, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    void* parameter, DWORD flags, DWORD* threadId);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
