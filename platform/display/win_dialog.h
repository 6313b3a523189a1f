#pragma once
// Dialogs from templates in dialog units, modal (a nested message loop) or modeless, with the
// keyboard navigation of IsDialogMessageW. UI thread only.

#include "platform/display/win_ctrl.h"
#include "platform/resource_module.h"

constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;

// Window extra slots of the dialog class.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = static_cast<int>(sizeof(LONG_PTR));
constexpr int DWLP_USER = static_cast<int>(2 * sizeof(LONG_PTR));

// The class of every dialog.
constexpr const wchar_t* WC_DIALOG = L"#32770";

// Null when the template is missing or the window refused to be made. The dialog procedure answers
// TRUE for a message it handled (the result then comes from DWLP_MSGRESULT, except for
// WM_INITDIALOG and the messages whose answer is the procedure's own).
HWND CreateDialogIndirectParamW(HINSTANCE module, const DialogTemplate* dialog, HWND parent,
                                DLGPROC proc, LPARAM param);
HWND CreateDialogParamW(HINSTANCE module, const wchar_t* name, HWND parent, DLGPROC proc,
                        LPARAM param);
// Runs until EndDialog; the owner is disabled meanwhile. -1 when the dialog could not be made. A
// WM_QUIT that arrives ends the dialog and is posted again for the outer loop. A scripted "dialog"
// answer (ui_script.h) ends it with that result as soon as it is shown.
INT_PTR DialogBoxIndirectParamW(HINSTANCE module, const DialogTemplate* dialog, HWND parent,
                                DLGPROC proc, LPARAM param);
INT_PTR DialogBoxParamW(HINSTANCE module, const wchar_t* name, HWND parent, DLGPROC proc,
                        LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
// TRUE when the message was for the dialog or one of its controls and has been handled (a
// navigation key) or dispatched.
BOOL IsDialogMessageW(HWND dialog, MSG* msg);
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (previous) visible, enabled control of the control's group (from a WS_GROUP control up
// to the next), going round; the control itself when it is the only one; null when it is not a
// child of the dialog. The arrow keys move the focus this way and click a radio button they reach.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL SetDlgItemTextW(HWND dialog, int id, const wchar_t* text);
UINT GetDlgItemTextW(HWND dialog, int id, wchar_t* buffer, int size);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks the button check and clears the others of the ids first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// Dialog units to pixels, with the dialog's font.
BOOL MapDialogRect(HWND dialog, RECT* rect);
