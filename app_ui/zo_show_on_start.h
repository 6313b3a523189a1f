#pragma once
// A logic mixin for work that waits until the window is on screen: the first WM_SHOWWINDOW that
// shows the logic's window posts WM_APP_SHOW_ON_START to it (the show itself goes on as usual),
// and that message calls the logic's OnFirstShow() from the message loop. Later shows post
// nothing. Chained from the logic's message handling. Main thread.

#include "app_ui/zo_base_logic.h"
#include "platform/win_user.h"

template <class TLogic>
class ZoShowOnStart {
public:
    BOOL ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) {
        if (dwMsgMapID != 0) return FALSE;
        if (uMsg == WM_SHOWWINDOW && wParam && !shown_) {
            shown_ = true;
            PostMessageW(static_cast<TLogic*>(this)->m_window, WM_APP_SHOW_ON_START, 0, 0);
            return FALSE;
        }
        if (uMsg == WM_APP_SHOW_ON_START) {
            static_cast<TLogic*>(this)->OnFirstShow();
            lResult = 0;
            return TRUE;
        }
        return FALSE;
    }

private:
    bool shown_ = false;
};
