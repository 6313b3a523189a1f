#include "ui/main/c_main_dlg.h"

#include "ui/command_ids.h"
#include "ui/main/main_logic.h"

HWND CMainDlg::CreateFor(MainLogic* logic, HWND parent) {
    auto* dialog = new CMainDlg(logic);
    HWND hwnd = dialog->Create(parent);
    if (!hwnd) delete dialog;
    return hwnd;
}

BOOL CMainDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_INITDIALOG:
        // The layout table is in place before the logic builds the panels over the placeholders.
        resize_.Init(hWnd, {{1002, DialogResize::SizeX},
                            {1003, DialogResize::SizeX | DialogResize::SizeY},
                            {1005, DialogResize::SizeX | DialogResize::MoveY},
                            {1004, DialogResize::CenterX | DialogResize::MoveY},
                            {MainLogic::kStatusText, DialogResize::MoveX | DialogResize::MoveY}});
        if (logic_) logic_->OnWindowChanged(hWnd);
        return FALSE;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) resize_.Layout();
        return FALSE;
    case WM_COMMAND:
        if (logic_ && logic_->ProcessCommand(wParam)) {
            lResult = 0;
            return TRUE;
        }
        return FALSE;
    case WM_APP_GET_DIALOG_ID:
        lResult = IDD;
        return TRUE;
    case WM_DESTROY:
        if (logic_) logic_->OnWindowChanged(nullptr);
        return FALSE;
    default:
        return FALSE;
    }
}

void CMainDlg::OnFinalMessage(HWND) { delete this; }
