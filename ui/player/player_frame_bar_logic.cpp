#include "ui/player/player_frame_bar_logic.h"

#include "platform/display/win_tooltip.h"
#include "platform/display/win_trackbar.h"
#include "platform/display/win_window_display.h"
#include "platform/win_user.h"
#include "ui/player/child_control_tips.h"

namespace {

constexpr DWORD kTipStyle = TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_USEVISUALSTYLE;

}  // namespace

PlayerFrameBarLogic::~PlayerFrameBarLogic() { DestroyTips(); }

void PlayerFrameBarLogic::DestroyTips() {
    if (tips_ && IsWindow(tips_)) DestroyWindow(tips_);
    tips_ = nullptr;
}

// A bar made again (full screen left and entered) builds its tips anew.
bool PlayerFrameBarLogic::OnWindowChanged(HWND) {
    if (!m_window) return true;
    DestroyTips();
    tips_ = CreateChildControlTips(m_window, kTipStyle, WS_EX_TRANSPARENT);
    if (tips_) SendMessageW(tips_, TTM_ACTIVATE, TRUE, 0);
    return true;
}

BOOL PlayerFrameBarLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM,
                                               LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0 || !m_window) return FALSE;
    // A click or the end of a drag leaves the keyboard with the video window, not the bar.
    if ((uMsg == WM_HSCROLL && LOWORD(wParam) == TB_ENDTRACK) ||
        (uMsg == WM_COMMAND && HIWORD(wParam) == 0)) {
        if (GetActiveWindow() == m_window)
            if (HWND frame = GetParent(m_window)) SetActiveWindow(frame);
    }
    if (uMsg != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        lResult = 0;
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        if (HWND frame = GetParent(m_window)) PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
        lResult = 0;
        return TRUE;
    }
    return FALSE;
}
