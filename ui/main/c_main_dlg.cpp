/*
 * Gives resize_ the dialog's controls and how each one follows a change of size when the dialog
 * starts, then hands it the other messages to answer.
 */
#include "ui/main/c_main_dlg.h"

#include "ui/shared/use_aero_ui.h"

BOOL CMainDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_INITDIALOG:
        // In place before the logic, which is attached next, builds the panels over the
        // placeholders.
        resize_.Init(hWnd,
                     {{1002, DialogResize::SizeX},
                      {1003, DialogResize::SizeX | DialogResize::SizeY},
                      {1005, DialogResize::SizeX | DialogResize::MoveY},
                      {1004, DialogResize::CenterX | DialogResize::MoveY},
                      {kStatusText, DialogResize::MoveX | DialogResize::MoveY}},
                     DialogResize::Options{/*gripper=*/!UseAeroUi, /*minTrackSize=*/true});
        // FALSE leaves WM_INITDIALOG unconsumed, so it is still open to the logic.
        return FALSE;
    // The result of resize_ decides whether the message counts as handled.
    default: return resize_.ProcessMessage(uMsg, wParam, lParam, lResult) ? TRUE : FALSE;
    }
}
