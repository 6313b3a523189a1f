#pragma once
// The calls on windows that the display backend answers: point mapping, enabling, focus and
// activation, painting, mouse capture, opacity, the pointer and key state, drawing attention.
// Window-thread only unless said otherwise. Without a display the calls keep working on the
// stored state.

#include "platform/win_user.h"
#include "platform/win_window.h"

// Rectangles are kept by the window core (window_geometry.h); a window has no frame of its own (the
// desktop draws it), so its client rectangle is its whole size. FALSE for a stale handle.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL ClientToScreen(HWND hwnd, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Sends WM_ENABLE when the state changes; answers whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsChild(HWND parent, HWND hwnd);
// Sends WM_KILLFOCUS to the old and WM_SETFOCUS to the new window; answers the old one.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
// Brings the top-level window forward and gives it the keyboard unless the focus is in it already;
// answers the window that was active, or null.
HWND SetActiveWindow(HWND hwnd);
// Any thread: from another than the window's own, the request is posted to the UI thread.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
// The opacity 0..255 of a top-level window with WS_EX_LAYERED (FALSE without it); only the alpha
// flag is supported. A window starts opaque.
constexpr DWORD LWA_ALPHA = 0x00000002;
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// TME_LEAVE asks for one WM_MOUSELEAVE (at once when the pointer is not over the window now);
// with TME_CANCEL it withdraws the request.
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
// The innermost visible window under a screen point (controls included); null over none of ours.
HWND WindowFromPoint(POINT point);
BOOL GetCursorPos(POINT* point);
// Virtual-key state as the last input event left it: the high bit is set while the key is down.
short GetKeyState(int virtualKey);

constexpr DWORD FLASHW_STOP = 0;
constexpr DWORD FLASHW_CAPTION = 0x1;
constexpr DWORD FLASHW_TRAY = 0x2;
struct FLASHWINFO {
    UINT cbSize = sizeof(FLASHWINFO);
    HWND hwnd = nullptr;
    DWORD dwFlags = 0;
    UINT uCount = 0;
    DWORD dwTimeout = 0;
};
// Asks the desktop to draw attention to the window (the count and timeout are the desktop's to
// choose); answers whether the window was active before. FALSE for a window without a display.
BOOL FlashWindowEx(const FLASHWINFO* info);
