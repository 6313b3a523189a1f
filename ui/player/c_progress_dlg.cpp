/*
 * Routes a seek bar dialog's messages to its logic first and to the resize code second, after
 * setting up the layout on WM_INITDIALOG.
 */
#include "ui/player/c_progress_dlg.h"

BOOL CProgressDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                        LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID == 0 && uMsg == WM_INITDIALOG)
        DlgResize_Init(/*addGripper=*/false, /*useMinTrackSize=*/false);
    // A message the logic claims ends here, so a WM_SIZE it handled would not move the controls.
    if (ZoModelessWindow<CProgressDlgImpl>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam,
                                                                 lResult, dwMsgMapID))
        return TRUE;
    return CDialogResize<CProgressDlg>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult,
                                                             dwMsgMapID);
}
