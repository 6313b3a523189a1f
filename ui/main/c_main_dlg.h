#pragma once
// The visible main window (dialog 201): keeps its placeholders laid out as it is resized, with a
// size grip unless it has the glass look (UseAeroUi), and never smaller than it was made. What it
// does is its logic's business (MainLogic, bound by ZoModelessWindow). Main thread.

#include "platform/display/dialog_impl.h"
#include "platform/display/dialog_resize.h"

class CMainDlg : public CDialogImpl<CMainDlg> {
public:
    enum { IDD = 201 };
    static constexpr int kStatusText = 1006;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

private:
    DialogResize resize_;
};
