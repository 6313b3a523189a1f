/*
 * Passes the text of the two known codes straight to the control's original window procedure, past
 * this class's message map; other codes stay unhandled.
 */
#include "app_ui/link_ctrl.h"

#include "platform/display/win_ctrl.h"

LRESULT CLinkCtrl::OnAppNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (wParam == kSetTarget) {
        window_.DefWindowProc(LM_SETITEM, 0, lParam);
        return 1;
    }
    if (wParam == kSetText) {
        window_.DefWindowProc(WM_SETTEXT, 0, lParam);
        return 1;
    }
    handled = FALSE;
    return 0;
}
