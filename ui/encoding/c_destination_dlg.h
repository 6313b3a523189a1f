#pragma once
// The "Destination" dialog's own class (dialog 204): the two folder buttons as a toolbar beside
// the folder, centred on its owner; any of the standard commands (Enter, Esc, the close box) ends
// it with 1. What it does is DestinationLogic's. Main thread.

#include "platform/display/dialog_impl.h"
#include "ui/shared/c_toolbar_in_dlg_auto_pos.h"

class CDestinationDlg : public CDialogImpl<CDestinationDlg> {
public:
    enum { IDD = 204 };
    static constexpr int kToolbarResource = 11352;
    static constexpr int kToolbarPlace = 11366;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
    HWND GetToolbar() const { return toolbar_.GetToolbar(); }

private:
    CToolbarInDlgAutoPos toolbar_;
};
