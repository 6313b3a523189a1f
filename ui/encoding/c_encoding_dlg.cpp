/*
 * Centres the encoding dialog and passes a click on its log link on as a WM_COMMAND, leaving the
 * rest to the logic attached later.
 */
#include "ui/encoding/c_encoding_dlg.h"

#include "app/window_operations.h"
#include "platform/display/win_ctrl.h"
#include "platform/win_window.h"

BOOL CEncodingDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM, LPARAM lParam,
                                        LRESULT& lResult, DWORD) {
    if (uMsg == WM_INITDIALOG) {
        CenterWindow(hWnd);
        return FALSE;  // the binding attaches the logic next
    }
    if (uMsg == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == static_cast<UINT_PTR>(kLogLink) && header->code == NM_CLICK) {
            // The id fits in the low word, so the notification code reads as 0, which is
            // BN_CLICKED.
            SendMessageW(hWnd, WM_COMMAND, kLogLink, reinterpret_cast<LPARAM>(header->hwndFrom));
            lResult = 0;
            return TRUE;
        }
    }
    return FALSE;
}
