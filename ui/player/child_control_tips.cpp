/*
 * Makes a popup tooltip window owned by a dialog, then walks the dialog's direct children and
 * loads for each the string whose resource id equals the control id.
 */
#include "ui/player/child_control_tips.h"

#include "platform/current_app_module.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_tooltip.h"
#include "platform/resource_module.h"

HWND CreateChildControlTips(HWND dialog, DWORD style, DWORD exStyle) {
    HWND tips = CreateWindowExW(exStyle, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                                dialog, nullptr, nullptr, nullptr);
    if (!tips) return nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        wchar_t text[80];
        // Labels often carry the id -1, which names no string. The buffer holds 79 characters and
        // the terminator; a longer string is cut.
        if (id <= 0 || LoadStringW(GetResourceInstance(), static_cast<UINT>(id), text, 80) <= 0)
            continue;
        TOOLINFOW tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS | TTF_TRANSPARENT;
        tool.hwnd = dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(child);
        tool.lpszText = text;
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return tips;
}
