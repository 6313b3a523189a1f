/*
 * Gives the dialog its icon, centres it and lets the standard commands end it.
 */
#include "ui/encoding/c_if_exist_dlg.h"

#include "app/window_operations.h"
#include "platform/display/win_dialog.h"
#include "ui/shared/standard_command.h"

BOOL CIfExistDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM,
                                       LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0) return FALSE;
    if (uMsg == WM_INITDIALOG) {
        // The image is loaded only into a control that was subclassed; if that fails, the dialog
        // still opens, just without it.
        if (HWND icon = GetDlgItem(hWnd, kIcon); icon && icon_.SubclassWindow(icon))
            SetImageFromPngResource(icon_, kIconImage);
        CenterWindow(hWnd);
        return FALSE;  // the binding attaches the logic next
    }
    if (EndsOnStandardCommand(hWnd, uMsg, wParam)) {
        lResult = 0;
        return TRUE;
    }
    return FALSE;
}
