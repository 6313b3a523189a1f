#pragma once
// The display monitors under the Windows calls. The set comes from a provider: one virtual screen
// until the window layer installs the desktop's real screens (and in programs without a display).
// A monitor handle names a position in the current set; after the set changes, GetMonitorInfoW
// fails for a position that is gone. Safe from any thread.

#include "platform/win_structs.h"
#include "platform/win_types.h"

#include <memory>
#include <string>
#include <vector>

struct MonitorDescription {
    std::wstring device;  // "\\.\DISPLAY1"
    RECT monitor;
    RECT work;  // the monitor without task bars and panels
    bool primary = false;
    // The current display mode: pixels of the screen itself and its colour depth; 0 when unknown.
    int modeWidth = 0;
    int modeHeight = 0;
    int bitsPerPixel = 0;
};

class MonitorProvider {
public:
    virtual ~MonitorProvider() = default;
    // In the desktop's order, in the coordinates top-level windows are placed in (on most desktops
    // the primary monitor starts at (0, 0)).
    virtual std::vector<MonitorDescription> GetMonitors() = 0;
};

// Null puts the virtual screen back. Windows that follow display changes are told by whoever
// changes the set (AnnounceDisplayChange); this call does not notify.
void SetMonitorProvider(std::shared_ptr<MonitorProvider> provider);
// Posts WM_DISPLAYCHANGE (wParam 32 bits per pixel, lParam the primary screen's width and height)
// to every top-level window of the process.
void AnnounceDisplayChange();

// The virtual screen: 1920 x 1080, device "\\.\DISPLAY1".
std::shared_ptr<MonitorProvider> MakeVirtualScreenProvider();

constexpr UINT WM_DISPLAYCHANGE = 0x007E;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC dc, RECT* rect, LPARAM data);

// Calls proc for each monitor (that meets clip, when given) until it answers FALSE.
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);
// Fills a MONITORINFO, or a MONITORINFOEXW when cbSize says so; FALSE for an unknown handle.
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
// The monitor the rectangle overlaps most; without overlap, the flags decide.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
// The monitor that holds the point; otherwise the flags decide.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// The current mode of the monitor named by its device name ("\\.\DISPLAY1"; null for the primary).
constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
struct DEVMODEW {
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
};
// Only ENUM_CURRENT_SETTINGS is known; FALSE for another mode, an unknown device or a mode the
// display does not tell.
BOOL EnumDisplaySettingsW(const wchar_t* device, DWORD mode, DEVMODEW* devMode);
// The primary screen's size for SM_CXSCREEN and SM_CYSCREEN; 0 otherwise.
int GetScreenMetric(int index);
