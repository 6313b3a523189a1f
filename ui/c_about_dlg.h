#pragma once
// The program's own About box (resource 10056): the three tabs, the program icon at 48 x 48 and the
// legal notice in a smaller font. The tabs and the custom link turn into the page and link
// commands that the logic (ShowAboutLogic) handles.

#include "app_ui/control_font_holder.h"
#include "platform/display/dialog_impl.h"

class CAboutDlg : public CDialogImpl<CAboutDlg> {
public:
    enum { IDD = 10056 };

    BEGIN_MSG_MAP(CAboutDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

    // Shown on the General page; not owned, it must outlive the dialog's run.
    void SetIcon(HICON icon) { icon_ = icon; }

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled);

    HICON icon_ = nullptr;
    ControlFontHolder legalFont_;
};
