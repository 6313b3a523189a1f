// Groups of a dialog's controls: a group starts at a control with WS_GROUP and runs up to the next
// one. The arrow keys move the focus inside a group, and radio buttons check each other there.

#include "platform/display/win_dialog.h"

#include <vector>

namespace {

bool Starts(HWND control) { return GetWindowLongPtrW(control, GWL_STYLE) & WS_GROUP; }

bool CanGetFocus(HWND control) {
    auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The controls of the control's group, in the dialog's order.
std::vector<HWND> GroupOf(HWND control) {
    HWND first = control;
    while (!Starts(first)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous) break;
        first = previous;
    }
    std::vector<HWND> group;
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != first && Starts(c)) break;
        group.push_back(c);
    }
    return group;
}

}  // namespace

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog) || !control || GetParent(control) != dialog) return nullptr;
    const std::vector<HWND> group = GroupOf(control);
    std::size_t at = 0;
    while (at < group.size() && group[at] != control) ++at;
    for (std::size_t step = 1; step <= group.size(); ++step) {
        const std::size_t index = previous ? (at + group.size() * 2 - step) % group.size()
                                           : (at + step) % group.size();
        if (CanGetFocus(group[index])) return group[index];
    }
    return control;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (!IsWindow(dialog)) return FALSE;
    for (int id = first; id <= last; ++id)
        if (HWND button = GetDlgItem(dialog, id))
            SendMessageW(button, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
