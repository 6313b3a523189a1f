/*
 * Connects a full-screen control bar to the playback and passes its button presses on. A message
 * is offered first to the base bar logic, then to the menu button, the bar's own commands and the
 * shared player controls, and the first taker ends the chain.
 */
#include "ui/player/playback_fullscreen_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_ui_update.h"
#include "platform/display/win_dialog.h"
#include "platform/win_user.h"

bool PlaybackFullscreenLogic::OnWindowChanged(HWND previous) {
    // Called for a null window too, which makes the controls let go of the old dialog.
    AttachPlayerControls(registry_, m_window);
    if (m_window) {
        // The command states enable and check the bar's buttons by their ids.
        auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
        update->AddChildWindowContainer(m_window);
        update->UpdateNow(true);
    }
    return PlayerFrameBarLogic::OnWindowChanged(previous);
}

BOOL PlaybackFullscreenLogic::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam,
                                                   LPARAM lParam, LRESULT& lResult,
                                                   DWORD dwMsgMapID) {
    if (PlayerFrameBarLogic::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID))
        return TRUE;
    if (dwMsgMapID != 0 || !m_window) return FALSE;
    // The frame opens its menu at the cursor, beside the button.
    if (uMsg == WM_COMMAND && LOWORD(wParam) == kMenuButton) {
        // Posted rather than sent, so this click is finished before the frame acts on it.
        if (HWND frame = GetParent(m_window))
            PostMessageW(frame, WM_COMMAND, kMenuButton,
                         reinterpret_cast<LPARAM>(GetDlgItem(m_window, kMenuButton)));
        lResult = 0;
        return TRUE;
    }
    if (RelayPlayerCommand(kBarCommands, uMsg, wParam, lResult)) return TRUE;
    return ProcessPlayerControlMessage(uMsg, wParam, lParam, lResult);
}
