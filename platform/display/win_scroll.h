#pragma once
// A window's own scroll bars (WS_HSCROLL, WS_VSCROLL). A bar shows while its window has the style
// and its range is larger than its page; what it takes of the window is not client area. The
// user's scrolling reaches the window as WM_HSCROLL / WM_VSCROLL with a null lParam: the code in
// the low word of wParam, the position in the high word for SB_THUMBTRACK and SB_THUMBPOSITION;
// the window sets the new position itself. UI thread only.

#include "platform/win_types.h"

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS;

constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_ENDSCROLL = 8;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// Sets what the mask names (the position kept within nMin..nMax - nPage + 1); answers the position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
