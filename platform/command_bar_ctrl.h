#pragma once
// The command bar: a menu bar as a child window. Each top-level item of the attached menu is a bar
// button; a click opens that item's sub-menu below the button, and the chosen command reaches the
// bar's parent as WM_COMMAND (the parent also receives WM_INITMENUPOPUP as the menu opens).
// The menu stays the caller's. UI thread only.

#include "platform/win_menu.h"
#include "platform/win_toolbar.h"

class CCommandBarCtrl {
public:
    CCommandBarCtrl() = default;
    CCommandBarCtrl(const CCommandBarCtrl&) = delete;
    CCommandBarCtrl& operator=(const CCommandBarCtrl&) = delete;
    // Destroys the bar's window if it is still there.
    ~CCommandBarCtrl();

    // Null when the parent is not a window or the bar exists already.
    HWND Create(HWND parent, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = 0);
    // Replaces the bar buttons by the menu's top-level items; FALSE without a window or for a
    // handle that is not a menu.
    BOOL AttachMenu(HMENU menu);
    HMENU GetMenu() const { return menu_; }
    // The toolbar that shows the bar buttons.
    HWND GetToolbar() const { return toolbar_; }
    // Opens the sub-menu of the top-level item at the position, as a click on its button does.
    void OpenMenu(int position);

    HWND m_hWnd = nullptr;

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND toolbar_ = nullptr;
    HMENU menu_ = nullptr;
};
