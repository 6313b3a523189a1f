/*
 * Keeps a toolbar's Play/Pause and Mute/Unmute buttons in step with the playback. Two signal
 * connections store the latest state and redraw; OnInitDialog creates the toolbar and asks for
 * whichever state no signal has delivered yet. Both paths end in ShowButtons, which does nothing
 * until the toolbar exists, so signal and toolbar may come in either order.
 */
#include "ui/player/c_player_dlg.h"

#include "app/component_accessor.h"
#include "app/i_zo_playback_volume.h"
#include "app/i_zo_ui_update.h"
#include "platform/display/win_toolbar.h"
#include "ui/shared/command_ids.h"

CPlayerDlg::CPlayerDlg(ZoBaseLogic* logic, IZoQueryInterface* registry)
    : ZoModelessWindow<CPlayerDlgImpl>(logic), registry_(registry) {
    // The callbacks capture this. Both scoped connections are declared after the fields the
    // callbacks write, so on destruction they disconnect before those fields go.
    stateChanged_ = ComponentAccessor<IZoPlayback>(registry_).Get()->ConnectStateChanged(
        [this](const ZoPlayerState& state) {
            state_ = state;
            ShowButtons();
        },
        boost::signals2::at_back);
    muteChanged_ = ComponentAccessor<IZoPlaybackVolume>(registry_).Get()->ConnectMuteChanged(
        [this](const bool& muted) {
            muted_ = muted;
            ShowButtons();
        },
        boost::signals2::at_back);
}

void CPlayerDlg::OnInitDialog() {
    // A tab stop, as the main toolbar is: pause, stop, previous, next and mute are the keyboard's
    // too.
    if (!toolbar_.Create(kToolbarResource, kToolbarPlace, m_hWnd, WS_TABSTOP)) return;
    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    update->AddToolBar(GetToolbar());
    update->UpdateNow(true);
    // What was told before the toolbar existed is newer than nothing: the rest is asked now.
    if (!state_) state_ = ComponentAccessor<IZoPlayback>(registry_).Get()->GetState();
    if (!muted_) muted_ = ComponentAccessor<IZoPlaybackVolume>(registry_).Get()->GetMute();
    ShowButtons();
}

// An empty optional means the state is still unknown, and that pair is left as it is.
void CPlayerDlg::ShowButtons() {
    HWND toolbar = GetToolbar();
    if (!toolbar) return;
    const auto show = [toolbar](UINT shown, UINT hidden) {
        // The hot item has to be read before the buttons change. With Play at index 0 and Pause at
        // 1, a hot index of 1 while Pause is being hidden moves to 0; a hot item elsewhere on the
        // toolbar, or none (-1), is left alone.
        const LRESULT hot = SendMessageW(toolbar, TB_GETHOTITEM, 0, 0);
        SendMessageW(toolbar, TB_HIDEBUTTON, hidden, TRUE);
        SendMessageW(toolbar, TB_HIDEBUTTON, shown, FALSE);
        // The keyboard stays on the pair: after Enter on Pause, Enter again plays.
        if (hot >= 0 && hot == SendMessageW(toolbar, TB_COMMANDTOINDEX, hidden, 0))
            SendMessageW(toolbar, TB_SETHOTITEM,
                         static_cast<WPARAM>(SendMessageW(toolbar, TB_COMMANDTOINDEX, shown, 0)),
                         0);
    };
    if (state_) {
        // Every state other than Playing offers Play.
        if (*state_ == ZoPlayerState::Playing) show(ID_PAUSE, ID_PLAY);
        else show(ID_PLAY, ID_PAUSE);
    }
    if (muted_) {
        if (*muted_) show(ID_UNMUTE, ID_MUTE);
        else show(ID_MUTE, ID_UNMUTE);
    }
}

BOOL CPlayerDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      LRESULT& lResult, DWORD dwMsgMapID) {
    // Runs ahead of both handlers below, so the toolbar is there when they see the same
    // WM_INITDIALOG.
    if (dwMsgMapID == 0 && uMsg == WM_INITDIALOG) OnInitDialog();
    if (toolbar_.ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID)) return TRUE;
    return ZoModelessWindow<CPlayerDlgImpl>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam,
                                                                  lResult, dwMsgMapID);
}
