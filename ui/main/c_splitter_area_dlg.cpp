/*
 * Creates a splitter area's dialog on the heap and keeps its logic told of the window: the handle
 * on WM_INITDIALOG, null on WM_DESTROY. The object owns itself once the window exists.
 */
#include "ui/main/c_splitter_area_dlg.h"

#include "ui/command_ids.h"
#include "ui/main/panel_window_logic.h"

HWND CSplitterAreaDlg::Create(int dialogId, PanelWindowLogic* logic, HWND parent) {
    auto* dialog = new CSplitterAreaDlg(dialogId, logic);
    HWND hwnd = dialog->CreateModeless(dialogId, parent, 0);
    if (!hwnd) delete dialog;
    return hwnd;
}

BOOL CSplitterAreaDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM, LPARAM, LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_INITDIALOG:
        if (logic_) logic_->OnWindowChanged(hWnd);
        return FALSE;
    case WM_DESTROY:
        if (logic_) logic_->OnWindowChanged(nullptr);
        return FALSE;
    case WM_APP_GET_DIALOG_ID:
        lResult = dialogId_;
        return TRUE;
    default:
        return FALSE;
    }
}

// Runs after the window's last message; nothing may use the object afterwards.
void CSplitterAreaDlg::OnFinalMessage(HWND) { delete this; }
