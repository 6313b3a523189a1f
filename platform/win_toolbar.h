#pragma once
// The toolbar control: a row of buttons, each with a command id, a state and an optional text.
// A click sends WM_COMMAND (id, BN_CLICKED) to the toolbar's parent; a check button toggles its
// checked state first. UI thread only.

#include "platform/win_ctrl.h"

constexpr const wchar_t* TOOLBARCLASSNAME = L"ToolbarWindow32";

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;

constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;

struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    BYTE fsState = 0;
    BYTE fsStyle = 0;
    BYTE bReserved[6] = {};
    DWORD_PTR dwData = 0;
    // The button's text when it holds a string's address, else none.
    INT_PTR iString = 0;
};

// wParam: command id; lParam: MAKELONG(enable or check, 0). TRUE when the button exists.
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
// wParam: command id; lParam: the TBSTATE_ bits. TB_GETSTATE answers -1 for an unknown id.
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;
// wParam: index. TRUE when it existed.
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
// The index of the button with the command id in wParam, or -1.
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
// lParam: HIMAGELIST whose image iBitmap a button shows (normal, under the pointer, disabled,
// pressed). The answer is the list held before; the lists stay the caller's.
constexpr UINT TB_SETIMAGELIST = WM_USER + 48;
constexpr UINT TB_GETIMAGELIST = WM_USER + 49;
constexpr UINT TB_SETHOTIMAGELIST = WM_USER + 52;
constexpr UINT TB_SETDISABLEDIMAGELIST = WM_USER + 54;
constexpr UINT TB_SETPRESSEDIMAGELIST = WM_USER + 104;
// wParam: sizeof(TBBUTTON); must come before TB_ADDBUTTONSW.
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
// wParam: count; lParam: const TBBUTTON*. FALSE when the structure size told differs.
constexpr UINT TB_ADDBUTTONSW = WM_USER + 68;

// With this style a button's tip is asked of the toolbar's parent when the pointer rests on it:
// WM_NOTIFY TTN_GETDISPINFOW whose idFrom is the button's command id. The parent fills szText or
// points lpszText at its text; with TTF_DI_SETITEM the text is kept and not asked again.
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr UINT TTN_GETDISPINFOW = static_cast<UINT>(-520 - 10);
constexpr UINT TTF_DI_SETITEM = 0x8000;
struct NMTTDISPINFOW {
    NMHDR hdr;
    wchar_t* lpszText = nullptr;
    wchar_t szText[80] = {};
    HINSTANCE hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};
