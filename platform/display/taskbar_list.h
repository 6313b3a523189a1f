#pragma once
// The program's button in the desktop's task bar or dock. Linux desktops take a launcher's progress
// through the launcher-entry signal of the session bus (com.canonical.Unity.LauncherEntry,
// "Update"), sent for the program's desktop entry (SetDesktopEntryName): "progress" (0 to 1),
// "progress-visible" and "urgent". Every window of the program shares that one launcher, so the
// window only has to exist. Nothing is sent without a session bus or without the display.
// Thumbnail-toolbar buttons have no counterpart there. Main thread.

#include "platform/win_hresult.h"
#include "platform/win_types.h"

#include <memory>
#include <string>

enum TBPFLAG : DWORD {
    TBPF_NOPROGRESS = 0,     // no bar
    TBPF_INDETERMINATE = 1,  // no amount known: no bar either, launchers have no moving one
    TBPF_NORMAL = 2,
    TBPF_ERROR = 4,  // the bar, and the launcher asks for attention
    TBPF_PAUSED = 8,
};

class ITaskbarList3 {
public:
    // E_INVALIDARG for a window that does not exist or total 0. A value sets a bar that showed
    // none (no progress or indeterminate) to normal, as the taskbar does.
    virtual HRESULT SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) = 0;
    // E_INVALIDARG for a window that does not exist.
    virtual HRESULT SetProgressState(HWND window, TBPFLAG flags) = 0;
    virtual ~ITaskbarList3() = default;
};

std::unique_ptr<ITaskbarList3> CreateTaskbarList();

// The desktop entry (file name without ".desktop") that the launcher belongs to; the program sets
// it once at start.
void SetDesktopEntryName(const std::wstring& name);
