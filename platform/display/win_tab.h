#pragma once
// The tab control: a row of tabs over a page area that the caller fills with its own sibling
// controls, under the Windows names and values. Only the user's changes of the selected tab are
// told to the parent (WM_NOTIFY): TCN_SELCHANGING first, whose non-zero answer keeps the tab,
// then TCN_SELCHANGE. TCM_SETCURSEL raises nothing. Window thread only.

#include "platform/display/win_ctrl.h"

constexpr const wchar_t* WC_TABCONTROLW = L"SysTabControl32";
constexpr const wchar_t* WC_TABCONTROL = WC_TABCONTROLW;

constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_PARAM = 0x0008;

struct TCITEMW {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    wchar_t* pszText = nullptr;  // read up to its NUL when inserting
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
// wParam: the tab; lParam: the TCITEMW whose mask says what to fill (the text into pszText,
// cchTextMax characters at most with the NUL). FALSE for a tab that does not exist.
constexpr UINT TCM_GETITEMW = TCM_FIRST + 60;
// wParam: where (clamped to the end); lParam: the TCITEMW. Answers the new tab's index or -1.
constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;
// -1 when there are no tabs.
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
// Answers the previous selection, or -1 for an index out of range (nothing changes then).
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;

constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;
