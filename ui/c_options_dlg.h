#pragma once
// The "Options" dialog (202): the update check at start, progress on the launcher icon, and what
// follows a conversion run. OK stores them; Cancel, Esc and the close box store nothing. The glass
// look's box shows unavailable and off, and its stored value is kept. Main thread.

#include "platform/display/dialog_impl.h"

class IZoQueryInterface;

class COptionsDlg : public CDialogImpl<COptionsDlg> {
public:
    enum { IDD = 202 };
    static constexpr int kTaskbar = 1501;
    static constexpr int kUpdateCheck = 1502;
    static constexpr int kShowLog = 1503;
    static constexpr int kOpenFolder = 1504;
    static constexpr int kPlayInPlayer = 1505;
    static constexpr int kUseAero = 1506;

    explicit COptionsDlg(IZoQueryInterface* registry) : registry_(registry) {}

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

private:
    void OnInitDialog();
    void OnOk();

    IZoQueryInterface* registry_;
};

// IDOK, IDCANCEL; -1 when the dialog could not be shown.
INT_PTR RunOptionsDialog(IZoQueryInterface* registry, HWND owner);
