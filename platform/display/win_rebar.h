#pragma once
// The rebar: a strip of bands, each holding a child window, laid out left to right in one row in
// band order. A band is as wide as its ideal width (else its minimum width); the last band takes
// the rest of the row. The bar is as tall as its tallest band's minimum height; without
// CCS_NORESIZE it spans its parent's client width (at its top, unless CCS_NOPARENTALIGN) whenever
// bands change or it gets WM_SIZE. The band windows' WM_COMMAND and WM_NOTIFY go on to the bar's
// parent. UI thread only.

#include "platform/display/win_ctrl.h"

constexpr const wchar_t* REBARCLASSNAME = L"ReBarWindow32";
constexpr DWORD RBS_VARHEIGHT = 0x0200;
constexpr DWORD RBS_BANDBORDERS = 0x0400;

constexpr UINT RBBIM_STYLE = 0x0001;
constexpr UINT RBBIM_CHILD = 0x0010;
constexpr UINT RBBIM_CHILDSIZE = 0x0020;
constexpr UINT RBBIM_SIZE = 0x0040;
constexpr UINT RBBIM_ID = 0x0100;
constexpr UINT RBBIM_IDEALSIZE = 0x0200;
constexpr UINT RBBS_CHILDEDGE = 0x0004;
constexpr UINT RBBS_NOGRIPPER = 0x0100;
constexpr UINT RBBS_USECHEVRON = 0x0200;

struct REBARBANDINFOW {
    UINT cbSize = sizeof(REBARBANDINFOW);
    UINT fMask = 0;
    UINT fStyle = 0;
    COLORREF clrFore = 0;
    COLORREF clrBack = 0;
    wchar_t* lpText = nullptr;
    UINT cch = 0;
    int iImage = 0;
    HWND hwndChild = nullptr;
    UINT cxMinChild = 0;
    UINT cyMinChild = 0;
    UINT cx = 0;
    HBITMAP hbmBack = nullptr;
    UINT wID = 0;
    UINT cyChild = 0;
    UINT cyMaxChild = 0;
    UINT cyIntegral = 0;
    UINT cxIdeal = 0;
    LPARAM lParam = 0;
    UINT cxHeader = 0;
};

// wParam: position (-1 appends); lParam: const REBARBANDINFOW*. FALSE for a bad size or position.
// A band's window is best the rebar's child; a sibling of the rebar is placed over it.
constexpr UINT RB_INSERTBANDW = WM_USER + 10;
constexpr UINT RB_DELETEBAND = WM_USER + 2;
// wParam: band index; lParam: REBARBANDINFOW* (fMask says which fields). FALSE for a bad index.
constexpr UINT RB_SETBANDINFOW = WM_USER + 11;
constexpr UINT RB_GETBANDCOUNT = WM_USER + 12;
constexpr UINT RB_GETBANDINFOW = WM_USER + 28;
constexpr UINT RB_GETBARHEIGHT = WM_USER + 27;
