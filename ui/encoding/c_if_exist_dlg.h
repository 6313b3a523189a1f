#pragma once
// The "Existing Files" dialog's own class (dialog 212): its icon (PNG 305) in the static 2001,
// centred on its owner; any of the standard commands (Enter, Esc, the close box) ends it with 1.
// What it does is DestinationLogic's. Main thread.

#include "platform/display/dialog_impl.h"
#include "ui/encoding/c_animated_static.h"

class CIfExistDlg : public CDialogImpl<CIfExistDlg> {
public:
    enum { IDD = 212 };
    static constexpr int kIcon = 2001;
    static constexpr int kIconImage = 305;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
    const CAnimatedStatic& Icon() const { return icon_; }

private:
    CAnimatedStatic icon_;
};
