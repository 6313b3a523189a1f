#pragma once
// The seek bar panel's dialog (213): the trackbar 2101 (ticks on neither side, a selection range)
// across the dialog's width, which it keeps as the panel is resized. The glass look does not
// exist here, so the trackbar is the plain control and the dialog extends no frame. Main thread.

#include "app_ui/zo_logic_window.h"
#include "platform/display/c_dialog_resize.h"
#include "platform/display/dialog_impl.h"

// The dialog resource, with no behaviour of its own: WM_INITDIALOG goes on to the logic.
class CProgressDlgImpl : public CDialogImpl<CProgressDlgImpl> {
public:
    enum { IDD = 213 };

    BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override {
        return FALSE;
    }
};

class CProgressDlg final : public ZoModelessWindow<CProgressDlgImpl>,
                           public CDialogResize<CProgressDlg> {
public:
    static constexpr int kSeekBar = 2101;

    explicit CProgressDlg(ZoBaseLogic* logic) : ZoModelessWindow<CProgressDlgImpl>(logic) {}

    BEGIN_DLGRESIZE_MAP(CProgressDlg)
    DLGRESIZE_CONTROL(kSeekBar, DLSZ_SIZE_X)
    END_DLGRESIZE_MAP()

    // The layout is taken at WM_INITDIALOG, then the logic sees the messages, then the resize.
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
};
