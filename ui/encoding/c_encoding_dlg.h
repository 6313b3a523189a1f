#pragma once
// The "Encoding" dialog's own class: it only hosts. Its "Log" link reports a click as the command
// of its id, as a button would. Main thread.

#include "platform/display/dialog_impl.h"

class CEncodingDlg : public CDialogImpl<CEncodingDlg> {
public:
    enum { IDD = 211 };

    static constexpr int kCountText = 1903;
    static constexpr int kTimeText = 1902;
    static constexpr int kProgressBar = 1901;
    static constexpr int kLogLink = 42789;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
};
