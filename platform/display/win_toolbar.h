#pragma once
// The toolbar control: a row of buttons, each with a command id, a state, an optional image of the
// toolbar's image lists and an optional text. A click sends WM_COMMAND (id, BN_CLICKED) to the
// toolbar's parent; a check button toggles its checked state first. Buttons sit left to right
// from the toolbar's top left corner: an image button is its image plus 7 x 6 pixels, a text
// button its text plus a margin (text beside the image with TBSTYLE_LIST, under it otherwise),
// a separator as wide as its iBitmap (8 when that is 0), a hidden button nothing. UI thread only.

#include "platform/display/win_ctrl.h"

constexpr const wchar_t* TOOLBARCLASSNAME = L"ToolbarWindow32";

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;

constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE BTNS_AUTOSIZE = 0x10;
// iBitmap of a button without an image.
constexpr int I_IMAGENONE = -2;

// Window styles shared by the bars (the CCS_ ones) and the toolbar's own.
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;
constexpr DWORD CCS_NODIVIDER = 0x0040;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_LIST = 0x1000;
constexpr DWORD TBSTYLE_EX_HIDECLIPPEDBUTTONS = 0x0010;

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
// wParam: command id; lParam: MAKELONG(hide, 0). A hidden button takes no room on the bar.
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
// wParam: command id; lParam: the TBSTATE_ bits. TB_GETSTATE answers -1 for an unknown id.
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;
// wParam: index. TRUE when it existed.
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
// wParam: index; lParam: TBBUTTON* that receives the button (iString stays 0). FALSE for a bad
// index.
constexpr UINT TB_GETBUTTON = WM_USER + 23;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
// The index of the button with the command id in wParam, or -1.
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
// The button drawn hot (as under the pointer) for the keyboard: an index, -1 for none.
// TB_SETHOTITEM answers the index that was hot.
constexpr UINT TB_GETHOTITEM = WM_USER + 71;
constexpr UINT TB_SETHOTITEM = WM_USER + 72;
// lParam: HIMAGELIST whose image iBitmap a button shows (normal, under the pointer, disabled,
// pressed). The answer is the list held before; the lists stay the caller's.
constexpr UINT TB_SETIMAGELIST = WM_USER + 48;
constexpr UINT TB_GETIMAGELIST = WM_USER + 49;
constexpr UINT TB_SETHOTIMAGELIST = WM_USER + 52;
constexpr UINT TB_SETDISABLEDIMAGELIST = WM_USER + 54;
constexpr UINT TB_SETPRESSEDIMAGELIST = WM_USER + 104;
// wParam: index; lParam: RECT* that receives the button's rectangle in the toolbar. FALSE for a
// bad index.
constexpr UINT TB_GETITEMRECT = WM_USER + 29;
// MAKELONG(width, height) of the tallest and widest button (the default size without buttons).
constexpr UINT TB_GETBUTTONSIZE = WM_USER + 58;
// lParam: MAKELONG(width, height) of the images TB_ADDBITMAP cuts; before any image is added.
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
// wParam: number of images; lParam: const TBADDBITMAP*. Adds the bitmap's images to the toolbar's
// own normal image list (made on the first call, freed with the toolbar), answers the index of
// the first, or -1. A null hInst means nID is a bitmap handle, which stays the caller's;
// otherwise nID is a bitmap resource of that module.
constexpr UINT TB_ADDBITMAP = WM_USER + 19;
struct TBADDBITMAP {
    HINSTANCE hInst = nullptr;
    UINT_PTR nID = 0;
};
constexpr UINT TB_AUTOSIZE = WM_USER + 33;
// lParam: SIZE* that gets the width and height of all the buttons side by side. TRUE.
constexpr UINT TB_GETMAXSIZE = WM_USER + 83;
// wParam: the button's command, or its index with TBIF_BYINDEX; lParam: TBBUTTONINFOW*. Only the
// width (TBIF_SIZE) is set this way; a separator wider than usual is a gap without a line. FALSE
// for no such button.
constexpr UINT TB_SETBUTTONINFOW = WM_USER + 64;
constexpr DWORD TBIF_SIZE = 0x00000040;
constexpr DWORD TBIF_BYINDEX = 0x80000000;
struct TBBUTTONINFOW {
    UINT cbSize = sizeof(TBBUTTONINFOW);
    DWORD dwMask = 0;
    int idCommand = 0;
    int iImage = 0;
    BYTE fsState = 0;
    BYTE fsStyle = 0;
    WORD cx = 0;
    DWORD_PTR lParam = 0;
    wchar_t* pszText = nullptr;
    int cchText = 0;
};
// lParam: the TBSTYLE_EX_ bits; answers the bits before.
constexpr UINT TB_SETEXTENDEDSTYLE = WM_USER + 84;
constexpr UINT TB_GETEXTENDEDSTYLE = WM_USER + 85;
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
