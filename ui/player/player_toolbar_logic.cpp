#include "ui/player/player_toolbar_logic.h"

#include "app/window_operations.h"
#include "platform/win_user.h"

#include <algorithm>

BOOL PlayerToolbarLogic::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                              DWORD dwMsgMapID) {
    if (PlayerFrameBarLogic::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID)) return TRUE;
    if (dwMsgMapID != 0 || !m_window || uMsg != WM_COMMAND) return FALSE;
    const UINT id = LOWORD(wParam);
    if (std::find(kToolbarCommands.begin(), kToolbarCommands.end(), id) == kToolbarCommands.end()) return FALSE;
    PostMainWindowCommand(id, lParam);
    lResult = 0;
    return TRUE;
}
