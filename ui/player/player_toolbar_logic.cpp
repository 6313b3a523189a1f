#include "ui/player/player_toolbar_logic.h"

#include "ui/player/player_key_relay.h"

// The toolbar's buttons tell the main window which button sent them.
BOOL PlayerToolbarLogic::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                              LRESULT& lResult, DWORD dwMsgMapID) {
    if (PlayerFrameBarLogic::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID))
        return TRUE;
    if (dwMsgMapID != 0 || !m_window) return FALSE;
    return RelayPlayerCommand(kToolbarCommands, uMsg, wParam, lResult, lParam) ? TRUE : FALSE;
}
