#include "ui/encoding/c_encoding_dlg.h"

#include "platform/win_ctrl.h"
#include "platform/win_window.h"

BOOL CEncodingDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM, LPARAM lParam, LRESULT& lResult, DWORD) {
    if (uMsg == WM_INITDIALOG) {
        HWND owner = GetWindow(hWnd, GW_OWNER);
        RECT outer{0, 0, 1920, 1080}, inner{};
        if (owner) GetWindowRect(owner, &outer);
        GetWindowRect(hWnd, &inner);
        const int w = inner.right - inner.left, h = inner.bottom - inner.top;
        SetWindowPos(hWnd, nullptr, outer.left + (outer.right - outer.left - w) / 2,
                     outer.top + (outer.bottom - outer.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return FALSE;  // the binding attaches the logic next
    }
    if (uMsg == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == static_cast<UINT_PTR>(kLogLink) && header->code == NM_CLICK) {
            SendMessageW(hWnd, WM_COMMAND, kLogLink, reinterpret_cast<LPARAM>(header->hwndFrom));
            lResult = 0;
            return TRUE;
        }
    }
    return FALSE;
}
