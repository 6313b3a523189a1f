/*
 * Makes a window stick to the edges of its monitor's work area while it is dragged. Attach
 * replaces the window procedure with a thunk leading to Route, which notes where the window was
 * grabbed when a move starts and corrects the rectangle on WM_MOVING, then passes messages on to
 * the saved procedure. A record covered by a later subclass cannot detach, so KeepUntilWindowGone
 * holds it until its window is destroyed.
 */
#include "ui/snap_to_desktop.h"

#include "platform/display/win_window_display.h"
#include "platform/monitors.h"
#include "platform/win_user.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void Shift(RECT& rect, int dx, int dy) {
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

// Records let go while their windows still route through them; pruned of the finished ones
// whenever another comes (never from inside a record's own message).
std::vector<std::shared_ptr<SnapToDesktop>>& Parked() {
    // Allocated once and never freed, so records still in use are not destroyed at program exit.
    static auto* parked = new std::vector<std::shared_ptr<SnapToDesktop>>;
    return *parked;
}

}  // namespace

// The position is rebuilt from the cursor, not taken from proposed, so a snapped window can still
// be pulled away by small moves. With cursor x 108, grab offset 100 and a work area from 0, left
// is 8 and becomes 0 if kSnapDistance is at least 8. Left wins over right, and top over bottom.
RECT SnapToWorkArea(const RECT& proposed, POINT cursor, POINT grabOffset, const RECT& workArea) {
    RECT r = proposed;
    Shift(r, cursor.x - grabOffset.x - r.left, cursor.y - grabOffset.y - r.top);
    if (std::abs(r.left - workArea.left) <= kSnapDistance) Shift(r, workArea.left - r.left, 0);
    else if (std::abs(r.right - workArea.right) <= kSnapDistance)
        Shift(r, workArea.right - r.right, 0);
    if (std::abs(r.top - workArea.top) <= kSnapDistance) Shift(r, 0, workArea.top - r.top);
    else if (std::abs(r.bottom - workArea.bottom) <= kSnapDistance)
        Shift(r, 0, workArea.bottom - r.bottom);
    return r;
}

SnapToDesktop::SnapToDesktop()
    : thunk_([this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
          return Route(hwnd, msg, wParam, lParam);
      }) {}

bool SnapToDesktop::Attach(HWND window) {
    if (window_ || !IsWindow(window)) return false;
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(thunk_.GetWndProc())));
    if (!previous) return false;
    previous_ = previous;
    window_ = window;
    snapping_ = true;
    return true;
}

bool SnapToDesktop::Detach() {
    snapping_ = false;
    if (!window_) return true;
    // With another procedure on top, restoring previous_ would cut that one out. Snapping is
    // already off, but the record must stay alive because messages still pass through its thunk.
    if (GetWindowLongPtrW(window_, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(thunk_.GetWndProc()))
        return false;
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    window_ = nullptr;
    previous_ = nullptr;
    return true;
}

LRESULT SnapToDesktop::Route(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Copied first, because WM_NCDESTROY clears previous_ and must still be forwarded.
    const WNDPROC previous = previous_;
    if (!previous) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (snapping_ && msg == WM_ENTERSIZEMOVE) {
        POINT cursor;
        RECT rect;
        if (GetCursorPos(&cursor) && GetWindowRect(hwnd, &rect))
            grabOffset_ = {cursor.x - rect.left, cursor.y - rect.top};
    } else if (snapping_ && msg == WM_MOVING && lParam) {
        auto* moving = reinterpret_cast<RECT*>(lParam);
        POINT cursor;
        MONITORINFO info;
        info.cbSize = sizeof info;
        if (GetCursorPos(&cursor) &&
            GetMonitorInfoW(MonitorFromRect(moving, MONITOR_DEFAULTTONEAREST), &info))
            *moving = SnapToWorkArea(*moving, cursor, grabOffset_, info.rcWork);
    } else if (msg == WM_NCDESTROY) {
        // The window goes: it gets its own procedure back when this one is still on top.
        if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) ==
            reinterpret_cast<LONG_PTR>(thunk_.GetWndProc()))
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        window_ = nullptr;
        previous_ = nullptr;
        snapping_ = false;
    }
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

void KeepUntilWindowGone(std::shared_ptr<SnapToDesktop> record) {
    auto& parked = Parked();
    // Finished records are released before the new one is considered; a null or detached record is
    // not kept.
    std::erase_if(parked, [](const auto& kept) { return !kept->IsAttached(); });
    if (record && record->IsAttached()) parked.push_back(std::move(record));
}
