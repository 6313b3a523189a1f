/*
 * Ties the panel's tips and volume display to its current window, and sorts its messages: clicks
 * on the lower level icons are caught first, then playback handling is tried, and volume handling
 * only if that declines.
 */
#include "ui/player/player_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_ui_update.h"
#include "app/window_operations.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_tooltip.h"
#include "ui/player/child_control_tips.h"
#include "ui/shared/command_ids.h"

namespace {

constexpr std::array<UINT, 3> kVolumeCommands = {ID_MUTE, ID_UNMUTE, ID_VOLUME_ICON_LAST};

}  // namespace

const std::array<UINT, 8> PlayerLogic::kPlaybackCommands = {
    ID_PLAY,         ID_PAUSE, ID_NEXT, ID_STOP, ID_PREVIOUS, ID_PLAY_PAUSE, ID_NAVIGATE_FIRST + 1,
    ID_NAVIGATE_LAST};

VolumeControlIds PlayerLogic::VolumeIds() { return {kVolumeBar, kVolumeCommands}; }

bool PlayerLogic::OnWindowChanged(HWND) {
    // The old tips go on each change, so a window made again does not leave a second set behind.
    if (tips_ && IsWindow(tips_)) DestroyWindow(tips_);
    tips_ = nullptr;
    if (m_window) tips_ = CreateChildControlTips(m_window, TTS_NOPREFIX, 0);
    // Also called with a null window, before the early return, so the volume side learns of the
    // detaching.
    AttachVolume(registry_, m_window, [this](int volume) { ShowLevelIcon(volume); });
    if (!m_window) return true;
    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    update->AddChildWindowContainer(m_window);
    update->UpdateNow(true);
    return true;
}

// A skin's dialog may show the level band as one of four icons.
void PlayerLogic::ShowLevelIcon(int volume) {
    // A volume of 0 or less gives icon 0, 1 to 33 icon 1, 34 to 66 icon 2 and anything higher icon
    // 3. Icons the dialog lacks are skipped below.
    const UINT level = volume <= 0 ? 0 : volume <= 33 ? 1 : volume <= 66 ? 2 : 3;
    for (UINT i = 0; i <= ID_VOLUME_ICON_LAST - ID_VOLUME_ICON_FIRST; ++i)
        if (HWND icon = GetDlgItem(m_window, static_cast<int>(ID_VOLUME_ICON_FIRST + i)))
            ShowWindow(icon, i == level ? SW_SHOW : SW_HIDE);
}

BOOL PlayerLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                       LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0 || !m_window) return FALSE;
    // The lower level icons mute as the top one does.
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= ID_VOLUME_ICON_FIRST &&
        LOWORD(wParam) < ID_VOLUME_ICON_LAST) {
        PostMainWindowCommand(ID_VOLUME_ICON_LAST);
        lResult = 0;
        return TRUE;
    }
    return ProcessPlaybackMessage(uMsg, wParam, lResult) ||
                   ProcessVolumeMessage(uMsg, wParam, lParam, lResult)
               ? TRUE
               : FALSE;
}
