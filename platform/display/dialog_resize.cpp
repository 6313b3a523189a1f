/*
 * Lays out a dialog's listed controls from a snapshot. Init records the client size, the window
 * size and each control's rectangle; Layout adds the growth since then to the recorded rectangles,
 * not to the current ones, so repeated resizing piles up no rounding error. ProcessMessage runs
 * Layout on WM_SIZE and leaves all messages alone until Init has set the dialog.
 */
#include "platform/display/dialog_resize.h"

#include "platform/display/control_text_fit.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_window_display.h"
#include "platform/win_window.h"

#include <algorithm>

namespace {

RECT InClient(HWND control, HWND dialog) {
    RECT r{};
    GetWindowRect(control, &r);
    // GetWindowRect answers in screen coordinates, while SetWindowPos in Layout takes the parent's
    // client coordinates, so both corners are mapped.
    POINT c[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, dialog, c, 2);
    return {c[0].x, c[0].y, c[1].x, c[1].y};
}

}  // namespace

void DialogResize::Init(HWND dialog, const std::vector<Entry>& entries, Options options) {
    dialog_ = dialog;
    options_ = options;
    items_.clear();
    RECT client{}, window{};
    GetClientRect(dialog, &client);
    GetWindowRect(dialog, &window);
    reference_ = {client.right - client.left, client.bottom - client.top};
    minWindow_ = {window.right - window.left, window.bottom - window.top};
    std::vector<Entry> all = entries;
    if (options.gripper) {
        // A second Init finds the grip by its id and only records its rectangle again.
        if (!GetDlgItem(dialog, kGripperId)) {
            const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | SBS_SIZEGRIP |
                                SBS_SIZEBOXBOTTOMRIGHTALIGN | (IsZoomed(dialog) ? 0 : WS_VISIBLE);
            CreateWindowExW(0, WC_SCROLLBAR, nullptr, style, client.right - kGripperSize,
                            client.bottom - kGripperSize, kGripperSize, kGripperSize, dialog,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kGripperId)),
                            nullptr, nullptr);
        }
        all.push_back({kGripperId, MoveX | MoveY});
    }
    for (const Entry& e : all) {
        HWND control = GetDlgItem(dialog, e.id);
        if (!control) continue;
        items_.push_back({e.id, e.rules, InClient(control, dialog)});
    }
}

void DialogResize::Init(HWND dialog, const std::vector<Entry>& entries) {
    Init(dialog, entries, Options{});
}

void DialogResize::Layout() {
    if (!dialog_ || !IsWindow(dialog_)) return;
    RECT client{};
    GetClientRect(dialog_, &client);
    int cx = client.right - client.left;
    int cy = client.bottom - client.top;
    if (options_.minTrackSize) {
        // Controls are never pushed over each other, even where the limit did not hold.
        cx = std::max<int>(cx, reference_.cx);
        cy = std::max<int>(cy, reference_.cy);
    }
    // With a reference of 300 by 200 and a client area of 340 by 190, dx is 40 and dy is -10;
    // under minTrackSize the height was raised to 200 above, and dy is 0.
    const int dx = cx - reference_.cx;
    const int dy = cy - reference_.cy;
    for (const Item& item : items_) {
        HWND control = GetDlgItem(dialog_, item.id);
        if (!control) continue;
        RECT r = item.rect;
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
        // Shrinking a control by more than its own size would turn the rectangle inside out; it
        // ends at zero width or height instead.
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        // A text set since Init may need more room than the control had then.
        qtcontrol::FitRectToText(control, r);
        SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (item.rules & Repaint) InvalidateRect(control, nullptr, TRUE);
    }
}

bool DialogResize::ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!dialog_) return false;
    if (msg == WM_SIZE) {
        // Minimising does not touch the layout, so the controls keep their places until the next
        // real size.
        if (wParam == SIZE_MINIMIZED) return false;
        if (HWND grip = options_.gripper ? GetDlgItem(dialog_, kGripperId) : nullptr) {
            const bool show = wParam != SIZE_MAXIMIZED;
            if ((IsWindowVisible(grip) != FALSE) != show)
                ShowWindow(grip, show ? SW_SHOW : SW_HIDE);
        }
        Layout();
        return false;
    }
    if (msg == WM_GETMINMAXINFO && options_.minTrackSize) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (!info) return false;
        // The track size counts the frame and caption, so the window size from Init is answered
        // here, not the client size that Layout compares with.
        info->ptMinTrackSize = {minWindow_.cx, minWindow_.cy};
        result = 0;
        return true;
    }
    return false;
}
