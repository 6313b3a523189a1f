/*
 * Puts a toolbar where a hidden placeholder control of a dialog sits. Create subclasses the
 * placeholder under map 1 before the toolbar exists; later WM_MOVE messages of the placeholder
 * arrive in ProcessWindowMessage, which moves the toolbar to the same corner. Tooltip requests
 * come in through map 0, when the dialog passes its messages on.
 */
#include "ui/shared/c_toolbar_in_dlg_auto_pos.h"

#include "platform/current_app_module.h"
#include "platform/display/simple_bars.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_window_display.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"
#include "ui/shared/toolbar_tool_tip_text.h"

namespace {

constexpr DWORD kToolbarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;

// MapWindowPoints takes the RECT as two points. Mapping from a null window turns screen
// coordinates into the dialog's client coordinates, which SetWindowPos expects for a child.
POINT TopLeftIn(HWND dialog, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return POINT{r.left, r.top};
}

}  // namespace

bool CToolbarInDlgAutoPos::Create(int toolbarResource, int placeholderId, HWND dialog,
                                  DWORD extraStyle) {
    HWND placeholder = GetDlgItem(dialog, placeholderId);
    if (!placeholder || !placeholder_.SubclassWindow(placeholder)) return false;
    ShowWindow(placeholder, SW_HIDE);
    const POINT at = TopLeftIn(dialog, placeholder);
    toolbar_ = CreateSimpleToolBarCtrl(dialog, toolbarResource, kToolbarStyle | extraStyle, 0,
                                       GetResourceInstance());
    if (!toolbar_) return false;
    SetWindowPos(toolbar_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // TB_GETMAXSIZE gives the total size of the visible buttons; CCS_NORESIZE keeps the toolbar
    // from sizing itself.
    SendMessageW(toolbar_, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size_));
    // Inserting after the placeholder gives the toolbar its place in the z-order, which is also
    // the dialog's tab order.
    SetWindowPos(toolbar_, placeholder, 0, 0, size_.cx, size_.cy, SWP_NOMOVE | SWP_NOACTIVATE);
    return true;
}

BOOL CToolbarInDlgAutoPos::ProcessWindowMessage(HWND, UINT uMsg, WPARAM, LPARAM lParam,
                                                LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID == 0) {
        if (uMsg != WM_NOTIFY || !lParam ||
            reinterpret_cast<NMHDR*>(lParam)->code != TTN_GETDISPINFOW)
            return FALSE;
        lResult = 0;
        return OnToolbarToolTipText(reinterpret_cast<NMHDR*>(lParam)) ? TRUE : FALSE;
    }
    // The placeholder moved: the toolbar goes with it; the placeholder still gets the message.
    if (dwMsgMapID == 1 && uMsg == WM_MOVE && toolbar_ && placeholder_.m_hWnd) {
        const POINT at = TopLeftIn(GetParent(placeholder_.m_hWnd), placeholder_.m_hWnd);
        SetWindowPos(toolbar_, nullptr, at.x, at.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return FALSE;
}
