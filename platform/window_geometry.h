#pragma once
// Where windows are and how big: rectangles, moving and sizing, the maximised state and the
// placement record. Top-level windows are placed in screen coordinates, child windows in their
// parent's client area, which here is the parent's whole rectangle. Used on the window's own
// thread.

#include "platform/win_structs.h"
#include "platform/win_user.h"

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
// The frame is drawn by the desktop: nothing is redone for it.
constexpr UINT SWP_FRAMECHANGED = 0x0020;

constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// The answer to WM_GETMINMAXINFO (lParam points to it, filled with the defaults): the maximised
// size and place (the work area of the window's monitor) and the range of sizes the window takes.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
// No smaller and no larger limit than these unless the window answers otherwise.
constexpr LONG kDefaultMinTrackSize = 0;
constexpr LONG kDefaultMaxTrackSize = 32767;

// FALSE for a window that does not exist.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// The client area from (0, 0).
BOOL GetClientRect(HWND hwnd, RECT* rect);
// Moves and sizes (x, y in the parent's client area for a child). WM_MOVE and WM_SIZE are sent when
// the position or the size changed. The z-order is not kept by the core; a display backend applies
// insertAfter to its view. HWND_TOPMOST and HWND_NOTOPMOST set and clear a top-level window's
// WS_EX_TOPMOST (the desktop keeps it above other windows).
// A window that is not a child and has a sizing frame (or is an overlapped window) is asked for its
// MINMAXINFO and the new size is kept within its track sizes.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// For display backends: the size limits of a window that has them (see SetWindowPos), asked of the
// window with WM_GETMINMAXINFO; false for other windows.
bool QueryMinMaxInfo(HWND hwnd, MINMAXINFO* info);
// The desktop draws the frame outside the window's rectangle, so the window rectangle of a client
// rectangle is the same rectangle. FALSE without a rectangle.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL IsZoomed(HWND hwnd);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
// Sets the normal rectangle and shows the window by showCmd (maximised, minimised or normal).
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
// The monitor that the window's rectangle overlaps most; flags as for MonitorFromRect.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
