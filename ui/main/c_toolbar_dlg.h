#pragma once
// The bar dialog at the top of the main window (dialog 209): the tool bar of the main commands and
// the menu bar showing the dispatch window's menu, side by side. Commands chosen on either are
// posted to the main dialog as WM_COMMAND (id, 0). Their enabled states follow the command-state
// component. Owned by the main logic; the window dies with the main dialog. Main thread.

#include "platform/dialog_impl.h"

class CToolbarDlg : public CDialogImpl<CToolbarDlg> {
public:
    static constexpr int IDD = 209;
    static constexpr UINT kToolBarId = 59392;
    static constexpr UINT kMenuBarId = 59393;

    HWND GetToolBar() const { return toolBar_; }
    HWND GetMenuBar() const { return menuBar_; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

private:
    void OnInitDialog();

    HWND toolBar_ = nullptr;
    HWND menuBar_ = nullptr;
};
