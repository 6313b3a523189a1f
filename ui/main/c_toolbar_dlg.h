#pragma once
// The bar dialog at the top of the main window (dialog 209): a rebar with two locked bands, the
// toolbar of the main commands (toolbar resource 101 with its hot, pressed and disabled image
// strips) and the command bar showing the dispatch window's menu (with the images of toolbar
// resource 103 beside their items). Commands chosen on either are posted to the main dialog as
// WM_COMMAND (id, 0); button tooltips are the strings of their commands; enabled states follow the
// command-state component. Owned by the main logic; the window dies with the main dialog. Main
// thread.

#include "platform/display/command_bar_ctrl.h"
#include "platform/display/dialog_impl.h"
#include "platform/display/win_image_list.h"

class CToolbarDlg : public CDialogImpl<CToolbarDlg> {
public:
    static constexpr int IDD = 209;
    static constexpr UINT kRebarId = 59392;
    static constexpr UINT kToolBarId = 59392;  // inside the rebar
    static constexpr UINT kMenuBarId = 59393;
    static constexpr int kToolBarResource = 101;
    static constexpr int kMenuImagesResource = 103;
    static constexpr int kHotImages = 306;
    static constexpr int kDisabledImages = 307;
    static constexpr int kPressedImages = 308;

    CToolbarDlg() = default;
    CToolbarDlg(const CToolbarDlg&) = delete;
    CToolbarDlg& operator=(const CToolbarDlg&) = delete;
    ~CToolbarDlg() override;

    HWND GetRebar() const { return rebar_; }
    HWND GetToolBar() const { return toolBar_; }
    // The command bar's window (null until the dialog is initialised).
    HWND GetMenuBar() const { return commandBar_.m_hWnd; }
    CCommandBarCtrl& GetCommandBar() { return commandBar_; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

private:
    void OnInitDialog();
    // Replaces the list in the slot by the bitmap resource cut into count images; leaves the slot
    // empty when the bitmap is missing or has 4 bits a pixel or fewer.
    static void LoadStripImageList(HIMAGELIST& slot, int bitmapId, int count);
    void LockRebarBands();

    HWND rebar_ = nullptr;
    HWND toolBar_ = nullptr;
    CCommandBarCtrl commandBar_;
    HIMAGELIST hotImages_ = nullptr;
    HIMAGELIST pressedImages_ = nullptr;
    HIMAGELIST disabledImages_ = nullptr;
};
