#pragma once
// The preview panel's dialog (216): a bordered child without controls, where the preview's video
// window is placed by its logic. What the logic leaves alone of the painting is done here: the
// client area is painted black and never erased. Main thread.

#include "app_ui/zo_logic_window.h"
#include "platform/display/dialog_impl.h"
#include "ui/shared/c_buffered_paint_impl_ex.h"

// The dialog resource, with no behaviour of its own: WM_INITDIALOG goes on to the logic.
class CPreviewDlgImpl : public CDialogImpl<CPreviewDlgImpl> {
public:
    enum { IDD = 216 };

    BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override {
        return FALSE;
    }
};

class CPreviewDlg final : public ZoModelessWindow<CPreviewDlgImpl>,
                          public CBufferedPaintImplEx<CPreviewDlg> {
public:
    explicit CPreviewDlg(ZoBaseLogic* logic) : ZoModelessWindow<CPreviewDlgImpl>(logic) {}

    // The logic first, then the painting.
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
    void DoPaint(HDC dc, RECT& rect);
};
