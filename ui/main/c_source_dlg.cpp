/*
 * Prepares the source dialog's two lists, its status line and its resize rules when it starts, and
 * lays the controls out again as its size changes. The resize rules can be set up anew at run time
 * by sending WM_APP_REINIT_RESIZE, which runs the same InitResize as the start.
 */
#include "ui/main/c_source_dlg.h"

#include "platform/win_dialog.h"
#include "platform/win_list_view.h"
#include "platform/win_window.h"
#include "ui/command_ids.h"

namespace {

constexpr DWORD kDoubleBuffer = 0x10000;

}  // namespace

BOOL CSourceDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_INITDIALOG: {
        // Passed below as both mask and value: these two styles are turned on and the list's other
        // extended styles stay as they are.
        const DWORD styles = LVS_EX_FULLROWSELECT | kDoubleBuffer;
        for (int id : {kTrackList, kSettingsList})
            if (HWND list = GetDlgItem(hWnd, id)) SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
        // A control that cannot be subclassed stays a plain static.
        if (HWND line = GetDlgItem(hWnd, kStatusLine)) status_.SubclassWindow(line);
        InitResize(hWnd);
        // Not consumed: the logic is attached next.
        return FALSE;
    }
    case WM_APP_REINIT_RESIZE:
        InitResize(hWnd);
        lResult = 0;
        return TRUE;
    case WM_SIZE:
        // A minimized window has no useful client area to lay out for.
        if (wParam != SIZE_MINIMIZED) resize_.Layout();
        return FALSE;
    default:
        return FALSE;
    }
}

void CSourceDlg::InitResize(HWND hWnd) {
    resize_.Init(hWnd, {{kTrackList, DialogResize::SizeX | DialogResize::SizeY},
                        {kStatusLine, DialogResize::SizeX | DialogResize::MoveY},
                        {kSettingsTitle, DialogResize::MoveY},
                        {kHideButton, DialogResize::MoveX | DialogResize::MoveY},
                        {kSettingsList, DialogResize::SizeX | DialogResize::MoveY}});
}
