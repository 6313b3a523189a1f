#pragma once
// The full-screen video's bars as the program's own dialogs, each bound to its logic: 151, the
// playback bar along the bottom, and 158, the toolbar along the top. Their templates come from a
// skin or a resource module; the program carries none, so without one there are no bars and full
// screen goes on without them. Main thread.

#include "app_ui/zo_logic_window.h"
#include "platform/display/c_dialog_resize.h"
#include "platform/display/dialog_impl.h"

class IZoUiMgr;

// The dialog resource, with no behaviour of its own: WM_INITDIALOG goes on to the logic.
template <int Id>
class CPlayerBarDlgImpl : public CDialogImpl<CPlayerBarDlgImpl<Id>> {
public:
    enum { IDD = Id };

    BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override {
        return FALSE;
    }
};

class CPlaybackFullscreenDlg final : public ZoModelessWindow<CPlayerBarDlgImpl<151>>,
                                     public CDialogResize<CPlaybackFullscreenDlg> {
public:
    explicit CPlaybackFullscreenDlg(ZoBaseLogic* logic)
        : ZoModelessWindow<CPlayerBarDlgImpl<151>>(logic) {}

    // The title and the seek bar take the width; the position and the frame-menu button keep to the
    // right edge.
    BEGIN_DLGRESIZE_MAP(CPlaybackFullscreenDlg)
    DLGRESIZE_CONTROL(1101, DLSZ_SIZE_X)
    DLGRESIZE_CONTROL(1100, DLSZ_MOVE_X)
    DLGRESIZE_CONTROL(1005, DLSZ_SIZE_X)
    DLGRESIZE_CONTROL(0x8035, DLSZ_MOVE_X)
    END_DLGRESIZE_MAP()

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
};

class CPlayerToolbarDlg final : public ZoModelessWindow<CPlayerBarDlgImpl<158>>,
                                public CDialogResize<CPlayerToolbarDlg> {
public:
    explicit CPlayerToolbarDlg(ZoBaseLogic* logic)
        : ZoModelessWindow<CPlayerBarDlgImpl<158>>(logic) {}

    BEGIN_DLGRESIZE_MAP(CPlayerToolbarDlg)
    DLGRESIZE_CONTROL(1027, DLSZ_MOVE_X)
    END_DLGRESIZE_MAP()

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
};

// The skin's dialog when it has one, else the own dialog from the resource module; null without a
// logic or a skin manager, or when neither has the dialog. parent: the video window.
HWND CreatePlaybackFullscreenDlg(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
HWND CreatePlayerToolbarDlg(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
