#pragma once
// The tooltip control: tips for other windows. Tools are windows (TTF_IDISHWND): when the pointer
// rests on one, its text shows; a tool added with LPSTR_TEXTCALLBACKW asks the window named in its
// TOOLINFOW for the text each time (WM_NOTIFY TTN_GETDISPINFOW, idFrom = the tool's window, as
// the toolbar asks, win_toolbar.h). A tracking tool (TTF_TRACK) never shows on its own: the
// program shows and hides its tip (TTM_TRACKACTIVATE) and places the tip window's top-left corner
// at a screen point (TTM_TRACKPOSITION), moving it as it likes. UI thread only.

#include "platform/display/win_toolbar.h"

constexpr const wchar_t* TOOLTIPS_CLASS = L"tooltips_class32";
constexpr DWORD TTS_ALWAYSTIP =
    0x01;  // tips show whether the owner is active or not, as they always do here
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_USEVISUALSTYLE = 0x100;  // no visual styles here: the tips look as any other
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;  // tips are always placed at the point given
constexpr UINT TTF_TRANSPARENT = 0x0100;
inline wchar_t* const LPSTR_TEXTCALLBACKW = reinterpret_cast<wchar_t*>(
    static_cast<std::intptr_t>(-1));

struct TOOLINFOW {
    UINT cbSize = sizeof(TOOLINFOW);
    UINT uFlags = 0;
    HWND hwnd = nullptr;  // the window that answers TTN_GETDISPINFOW
    UINT_PTR uId = 0;     // with TTF_IDISHWND: the tool's window
    RECT rect;
    HINSTANCE hinst = nullptr;
    wchar_t* lpszText = nullptr;
    LPARAM lParam = 0;
    void* lpReserved = nullptr;
};

// wParam: TRUE to show tips, FALSE to show none.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
// wParam: TRUE to show the tracking tool's tip, FALSE to hide it; lParam: const TOOLINFOW* naming
// the tool. TRUE when the tool is a tracking one.
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
// lParam: MAKELPARAM(x, y) in screen coordinates.
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
// lParam: const TOOLINFOW*. TRUE when added; FALSE for a tool that is not a window.
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
