#pragma once
// The user's click on a button of a window's toolbar, given through the display. Main thread;
// link Qt6::Test.

#include "platform/display/qt_view.h"
#include "platform/display/win_toolbar.h"
#include "platform/win_window.h"
#include "tests/support/real_input.h"

#include <QPoint>

#include <string>

namespace test {

// The first toolbar among the window's children, null when it has none.
inline HWND ToolbarOf(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::wstring(name) == TOOLBARCLASSNAME) return child;
    }
    return nullptr;
}

// A left click in the middle of the button of that command.
inline void ClickToolbarButton(HWND toolbar, UINT id) {
    RECT r{};
    const auto index = SendMessageW(toolbar, TB_COMMANDTOINDEX, id, 0);
    SendMessageW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    Click(qtview::WidgetOf(toolbar), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

}  // namespace test
