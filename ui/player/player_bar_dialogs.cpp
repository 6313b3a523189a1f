/*
 * Gives the two full-screen bar dialogs their resize behaviour and their frame style, and creates
 * them. Each handler prepares the layout and the extended style on WM_INITDIALOG, then offers the
 * message to the resize code and after that to the logic base. This is the reverse of the seek bar
 * panel's order: here a message the resizer claims does not reach the logic.
 */
#include "ui/player/player_bar_dialogs.h"

#include "platform/window_geometry.h"

BOOL CPlaybackFullscreenDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam,
                                                  LPARAM lParam, LRESULT& lResult,
                                                  DWORD dwMsgMapID) {
    if (dwMsgMapID == 0 && uMsg == WM_INITDIALOG) {
        // WS_CLIPCHILDREN keeps the dialog's own painting off its controls, which cuts flicker
        // while the bar is resized or faded.
        DlgResize_Init(/*addGripper=*/false, /*useMinTrackSize=*/true, WS_CLIPCHILDREN);
        // Only a dialog that is not a child window gets the modal frame.
        if (!(GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD))
            SetWindowLongPtrW(hWnd, GWL_EXSTYLE,
                              GetWindowLongPtrW(hWnd, GWL_EXSTYLE) | WS_EX_DLGMODALFRAME);
    }
    if (CDialogResize<CPlaybackFullscreenDlg>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam,
                                                                    lResult, dwMsgMapID))
        return TRUE;
    return ZoModelessWindow<CPlayerBarDlgImpl<151>>::ProcessWindowMessage(
        hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

// The toolbar is a plain band: no dialog frame.
BOOL CPlayerToolbarDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                             LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID == 0 && uMsg == WM_INITDIALOG) {
        DlgResize_Init(/*addGripper=*/false, /*useMinTrackSize=*/true, WS_CLIPCHILDREN);
        SetWindowLongPtrW(hWnd, GWL_EXSTYLE,
                          GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & ~LONG_PTR{WS_EX_DLGMODALFRAME});
        // Windows caches frame data, so a changed frame style takes effect only after
        // SWP_FRAMECHANGED. The other flags leave position, size, stacking and activation as they
        // are.
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (CDialogResize<CPlayerToolbarDlg>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult,
                                                               dwMsgMapID))
        return TRUE;
    return ZoModelessWindow<CPlayerBarDlgImpl<158>>::ProcessWindowMessage(
        hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

// The first template argument is the plain dialog resource, the second the class that adds the
// resizing.
HWND CreatePlaybackFullscreenDlg(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) {
    return CreateLogicDialog<CPlayerBarDlgImpl<151>, CPlaybackFullscreenDlg>(logic, parent, skin);
}

HWND CreatePlayerToolbarDlg(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) {
    return CreateLogicDialog<CPlayerBarDlgImpl<158>, CPlayerToolbarDlg>(logic, parent, skin);
}
