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
// wParam: sizeof(TBBUTTON); must come before TB_ADDBUTTONSW.
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
// wParam: count; lParam: const TBBUTTON*. FALSE when the structure size told differs.
constexpr UINT TB_ADDBUTTONSW = WM_USER + 68;

// Asked of the parent (WM_NOTIFY) when the pointer rests on a button: the text to show.
constexpr UINT TBN_GETINFOTIPW = static_cast<UINT>(-700 - 19);
struct NMTBGETINFOTIPW {
    NMHDR hdr;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iItem = 0;  // the command id
    LPARAM lParam = 0;
};
