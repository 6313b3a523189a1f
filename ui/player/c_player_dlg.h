#pragma once
// The player controls panel's own dialog (208): the playback buttons as a toolbar (resource 102)
// over the placeholder 1703, beside the volume trackbar 1702. Of each pair Play/Pause and
// Mute/Unmute the toolbar shows the one that applies as the playback stands; a change that comes
// before the toolbar exists is kept and shown when it is made; the toolbar is a tab stop, and the
// keyboard's button of a pair passes to the other one when they swap. What the controls do is
// PlayerLogic's. The glass look does not exist here. Main thread.

#include "app/i_zo_playback.h"
#include "app_ui/zo_logic_window.h"
#include "platform/display/dialog_impl.h"
#include "ui/shared/c_toolbar_in_dlg_auto_pos.h"

#include <boost/signals2.hpp>

#include <optional>

class IZoQueryInterface;

// The dialog resource, with no behaviour of its own.
class CPlayerDlgImpl : public CDialogImpl<CPlayerDlgImpl> {
public:
    enum { IDD = 208 };

    BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override {
        return FALSE;
    }
};

class CPlayerDlg final : public ZoModelessWindow<CPlayerDlgImpl> {
public:
    static constexpr int kToolbarResource = 102;
    static constexpr int kToolbarPlace = 1703;

    CPlayerDlg(ZoBaseLogic* logic, IZoQueryInterface* registry);

    HWND GetToolbar() const { return toolbar_.GetToolbar(); }

    // The toolbar is made at WM_INITDIALOG before the logic attaches; its tooltips come next.
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

private:
    void OnInitDialog();
    void ShowButtons();

    IZoQueryInterface* registry_;
    CToolbarInDlgAutoPos toolbar_;
    std::optional<ZoPlayerState> state_;
    std::optional<bool> muted_;
    boost::signals2::scoped_connection stateChanged_, muteChanged_;
};
