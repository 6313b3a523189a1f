#pragma once
// Menus, pop-up menus and accelerator tables. A menu's items and states live in the layer; a pop-up
// is shown with Qt when it is tracked. UI thread only.

#include "platform/resource_module.h"
#include "platform/win_window.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_END = 0x0080;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MFT_RADIOCHECK = 0x0200;
// In a menu bar: this item and the ones after it sit at the bar's right end.
constexpr UINT MFT_RIGHTJUSTIFY = 0x4000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_DEFAULT = 0x1000;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Accelerator flags.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct MENUITEMINFOW {
    UINT cbSize = sizeof(MENUITEMINFOW);
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = nullptr;
    ULONG_PTR dwItemData = 0;
    wchar_t* dwTypeData = nullptr;
    UINT cch = 0;
    // The image beside the item's text; the bitmap stays the caller's and must outlive its use.
    HBITMAP hbmpItem = nullptr;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
HMENU LoadMenuW(HINSTANCE module, const wchar_t* name);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, const wchar_t* text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const wchar_t* text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The previous state (MF_GRAYED/MF_DISABLED or MF_CHECKED bits), or -1 when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringW(HMENU menu, UINT item, wchar_t* buffer, int size, UINT flags);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const wchar_t* text);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// A window's menu bar: kept for the window; shown by the window's widget when it has one.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);

// Sends WM_INITMENUPOPUP to the window for the menu and each sub-menu as it opens, then shows it.
// With TPM_RETURNCMD the chosen command is returned (0 for none); otherwise WM_COMMAND is posted
// to the window and TRUE is returned. A scripted "popup" answer (ui_script.h) chooses without a
// user.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd,
                    const RECT* rect);

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
HACCEL LoadAcceleratorsW(HINSTANCE module, const wchar_t* name);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to count entries; with a null buffer answers the number of entries.
int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count);
// On a matching key-down message sends WM_COMMAND (high word 1) to the window and answers TRUE.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg);
