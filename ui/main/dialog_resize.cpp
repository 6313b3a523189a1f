/*
 * Keeps a snapshot of the listed controls and of the client size, and lays out from that snapshot
 * instead of from where the controls stand now. Repeated resizes therefore cannot add up rounding
 * errors, and returning to the reference size restores the recorded rectangles exactly. Layout
 * before Init does nothing.
 */
#include "ui/main/dialog_resize.h"

#include "platform/win_dialog.h"
#include "platform/win_window.h"

void DialogResize::Init(HWND dialog, const std::vector<Entry>& entries) {
    dialog_ = dialog;
    items_.clear();
    RECT client{};
    GetClientRect(dialog, &client);
    reference_ = {client.right - client.left, client.bottom - client.top};
    for (const Entry& e : entries) {
        HWND control = GetDlgItem(dialog, e.id);
        // An id the dialog does not have is left out, so one entry list can name controls that are
        // absent.
        if (!control) continue;
        RECT r{};
        GetWindowRect(control, &r);
        POINT c[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(nullptr, dialog, c, 2);
        items_.push_back({e.id, e.rules, {c[0].x, c[0].y, c[1].x, c[1].y}});
    }
}

void DialogResize::Layout() {
    if (!dialog_) return;
    RECT client{};
    GetClientRect(dialog_, &client);
    const int dx = (client.right - client.left) - reference_.cx;
    const int dy = (client.bottom - client.top) - reference_.cy;
    for (const Item& item : items_) {
        HWND control = GetDlgItem(dialog_, item.id);
        if (!control) continue;
        RECT r = item.rect;
        // Rules add up on the same rectangle. With dx = 40, a control spanning 10 to 110 becomes
        // 10 to 150 under SizeX and 50 to 150 under MoveX.
        if (item.rules & SizeX) r.right += dx;
        if (item.rules & SizeY) r.bottom += dy;
        if (item.rules & MoveX) {
            r.left += dx;
            r.right += dx;
        }
        if (item.rules & CenterX) {
            r.left += dx / 2;
            r.right += dx / 2;
        }
        if (item.rules & MoveY) {
            r.top += dy;
            r.bottom += dy;
        }
        SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
