// Walks of the window tree: children in creation order, which is also the tab order of a dialog.

#include "platform/win_window.h"

#include "platform/window_core_state.h"

#include <algorithm>

using namespace wincore;

namespace {

// Returns a copy, so callers can walk it without the lock while callbacks create or destroy
// windows. An unknown parent gives an empty list.
std::vector<HWND> ChildrenOf(HWND parent) {
    auto record = Lookup(parent);
    if (!record) return {};
    std::lock_guard lock(State().lock);
    return record->children;
}

}  // namespace

HWND GetWindow(HWND hwnd, UINT command) {
    if (!IsWindow(hwnd)) return nullptr;
    switch (command) {
    case GW_CHILD: {
        auto children = ChildrenOf(hwnd);
        return children.empty() ? nullptr : children.front();
    }
    case GW_OWNER: return GetOwnerWindow(hwnd);
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        // Only child windows have siblings here; for a top-level window the answer is null.
        if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
        auto siblings = ChildrenOf(GetParent(hwnd));
        auto it = std::find(siblings.begin(), siblings.end(), hwnd);
        if (it == siblings.end()) return nullptr;
        // Neither direction wraps around: among A, B, C, the next of C and the previous of A are
        // both null.
        if (command == GW_HWNDNEXT) return ++it == siblings.end() ? nullptr : *it;
        return it == siblings.begin() ? nullptr : *--it;
    }
    case GW_ENABLEDPOPUP: {
        struct Search {
            HWND owner;
            HWND found = nullptr;
        } search{hwnd};
        // Oldest first: the last match is the newest.
        EnumWindows(
            [](HWND w, LPARAM data) {
                auto* s = reinterpret_cast<Search*>(data);
                // Only windows owned directly by hwnd count, not those owned by its popups.
                // Without a match, the answer is hwnd itself.
                if (GetOwnerWindow(w) == s->owner && IsWindowVisible(w) && IsWindowEnabled(w))
                    s->found = w;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found ? search.found : hwnd;
    }
    default: return nullptr;
    }
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    if (!IsWindow(hwnd) || flags != GA_ROOT) return nullptr;
    while (hwnd && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
    return hwnd;
}

// Goes depth first, each child before its own children. A FALSE from the callback ends the whole
// walk, since every level passes it up.
BOOL EnumChildWindows(HWND parent, BOOL (*callback)(HWND, LPARAM), LPARAM param) {
    if (!callback) return FALSE;
    for (HWND child : ChildrenOf(parent)) {
        // An earlier callback may have destroyed this child after the list was copied.
        if (!IsWindow(child)) continue;
        if (!callback(child, param)) return FALSE;
        if (!EnumChildWindows(child, callback, param)) return FALSE;
    }
    return TRUE;
}
