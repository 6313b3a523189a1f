#include "ui/encoding/c_destination_dlg.h"

#include "app/window_operations.h"
#include "ui/shared/standard_command.h"

BOOL CDestinationDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                           LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0) return FALSE;
    if (uMsg == WM_INITDIALOG) {
        // Browse and Open are the dialog's only commands: the keyboard reaches them too.
        toolbar_.Create(kToolbarResource, kToolbarPlace, hWnd, WS_TABSTOP);
        CenterWindow(hWnd);
        return FALSE;  // the binding attaches the logic next
    }
    if (EndsOnStandardCommand(hWnd, uMsg, wParam)) {
        lResult = 0;
        return TRUE;
    }
    return toolbar_.ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0);
}
