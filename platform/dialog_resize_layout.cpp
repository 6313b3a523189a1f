/*
 * Init takes a snapshot of the client size and the control rectangles; Apply works out each
 * placement from that snapshot, not from current positions, so repeated resizes do not add up.
 */
#include "platform/dialog_resize_layout.h"

#include <algorithm>

void DialogResizeLayout::Init(HWND dialog, const std::vector<Entry>& entries, bool keepMinimum) {
    dialog_ = dialog;
    keepMinimum_ = keepMinimum;
    placed_.clear();
    RECT client{};
    GetClientRect(dialog, &client);
    initial_ = SIZE{client.right - client.left, client.bottom - client.top};
    for (const Entry& e : entries) {
        HWND control = GetDlgItem(dialog, e.id);
        if (!control) continue;
        RECT r{};
        GetWindowRect(control, &r);
        // The two points are the corners, turned from screen to client coordinates, which
        // SetWindowPos expects for a child.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        placed_.push_back(Placed{control, e.flags, r});
    }
}

void DialogResizeLayout::Apply(int cx, int cy) const {
    if (!IsWindow(dialog_)) return;
    if (keepMinimum_) {
        cx = std::max<int>(cx, initial_.cx);
        cy = std::max<int>(cy, initial_.cy);
    }
    const int dx = cx - initial_.cx;
    const int dy = cy - initial_.cy;
    for (const Placed& p : placed_) {
        if (!IsWindow(p.control)) continue;
        RECT r = p.rect;
        if (p.flags & kMoveX) r.left += dx;
        // Moving shifts both edges, sizing only the right one: with dx 50, 10 to 60 becomes 60 to
        // 110 or 10 to 110.
        if (p.flags & (kMoveX | kSizeX)) r.right += dx;
        if (p.flags & kMoveY) r.top += dy;
        if (p.flags & (kMoveY | kSizeY)) r.bottom += dy;
        // Without keepMinimum dx can be negative; a control shrunk past nothing gets width 0.
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        SetWindowPos(p.control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (p.flags & kRepaint) InvalidateRect(p.control, nullptr, TRUE);
    }
}
