#pragma once
// Internal to the window core: the other-process side of FindWindowW, SendMessageW and
// GetWindowThreadProcessId for windows that another process shares.

#include "platform/win_user.h"

namespace wincore {

// Handles of other processes' windows carry this bit; the window table never makes such values.
constexpr std::uintptr_t kRemoteWindowBit = std::uintptr_t{1} << 62;

inline bool IsRemoteWindow(HWND hwnd) {
    return (reinterpret_cast<std::uintptr_t>(hwnd) & kRemoteWindowBit) != 0;
}
HWND FindRemoteWindow(const wchar_t* className, const wchar_t* windowName);
// 0 with ERROR_ACCESS_DENIED for anything but WM_COPYDATA, or when the other process is gone.
LRESULT SendRemoteMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
DWORD GetRemoteWindowThreadProcessId(HWND hwnd, DWORD* processId);

// This process's own search, for the window core and for requests of other processes.
HWND FindLocalWindow(const wchar_t* className, const wchar_t* windowName, bool sharedOnly);
bool IsSharedWindow(HWND hwnd);

}  // namespace wincore
