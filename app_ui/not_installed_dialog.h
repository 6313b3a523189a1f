#pragma once
// The dialog shown for a product of the maker that is not installed: its name, its download page
// ("Download Now") and a "Learn more" link. Main thread.

#include "app/i_zo_query_interface.h"
#include "app_ui/control_font_holder.h"
#include "app_ui/link_ctrl.h"
#include "app_ui/zo_base_logic.h"
#include "platform/display/dialog_impl.h"

#include <string>

class NotInstalledLogic final : public ZoBaseLogic {
public:
    NotInstalledLogic(IZoQueryInterface* registry, std::string code);
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

private:
    IZoQueryInterface* registry_;
    std::string code_;
};

// The program's own dialog for resource 11151: the product name in bold, 1.1 times the dialog's
// text, centred on its owner, and the link, which a click or Enter follows.
class CNotInstalledDlg : public CDialogImpl<CNotInstalledDlg> {
public:
    enum { IDD = 11151 };

    BEGIN_MSG_MAP(CNotInstalledDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL& handled);

    // "Learn more": its target and label can be set with WM_APP_NOTIFY.
    CLinkCtrl link_;
    ControlFontHolder nameFont_;
};

// The dialog's result: 1 after "Download Now", 2 when closed; a skinned dialog's own result.
INT_PTR ShowNotInstalledDialog(const std::string& code, HWND parent);
