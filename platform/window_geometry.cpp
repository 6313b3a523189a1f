/*
 * Keeps each window's rectangle, normal rectangle and maximised flag in its WindowRecord and
 * answers questions about them. The usual pattern is that Lookup finds the record, the state lock
 * covers reading or changing its fields, and copies are used once it is released. Messages and the
 * display view come only after that, since a window procedure may call back into these functions.
 * SetWindowPos is the main path: it asks QueryMinMaxInfo for limits, stores the new rectangle,
 * tells the view, then sends WM_MOVE and WM_SIZE.
 */
#include "platform/window_geometry.h"

#include "platform/monitors.h"
#include "platform/win_window.h"
#include "platform/window_core_state.h"
#include "platform/window_view.h"

#include <algorithm>
#include <cassert>

namespace wincore {

// A default x drops y as well, and a default width drops height: (CW_USEDEFAULT, 50, 300, 200)
// gives {0, 0, 300, 200}.
RECT PlacedRect(int x, int y, int width, int height) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    return {x, y, x + width, y + height};
}

void MaximizeLocked(WindowRecord& record) {
    assert(State().lock.HeldByThisThread());
    if (record.parent) return;
    // Maximising twice must not store the work area as the normal rectangle, or the window would
    // lose the place it goes back to.
    if (!record.maximized) record.normalRect = record.rect;
    record.maximized = true;
    MONITORINFO info;
    if (GetMonitorInfoW(MonitorFromRect(&record.rect, MONITOR_DEFAULTTONEAREST), &info))
        record.rect = info.rcWork;
}

}  // namespace wincore

namespace {

using wincore::WindowRecord;

// The screen position of a window's client area origin, walking up through its parents.
bool ScreenOrigin(HWND hwnd, POINT& origin) {
    origin = {};
    // Each child's rectangle is relative to its parent, so the offsets add up: a child at (5, 5)
    // inside a child at (10, 20) of a window at (100, 100) has its origin at (115, 125).
    for (HWND current = hwnd; current;) {
        auto record = wincore::Lookup(current);
        if (!record) return false;
        std::lock_guard lock(wincore::State().lock);
        origin.x += record->rect.left;
        origin.y += record->rect.top;
        current = record->parent;
    }
    return true;
}

// Clamped because the frame and scroll bars can take more than a small window has: with 17 taken,
// 200 leaves 183 and 10 leaves 0, not -7. Callers hold the state lock.
LONG ClientWidth(const WindowRecord& record) {
    return std::max<LONG>(0, record.rect.right - record.rect.left - record.nonClient.cx);
}
LONG ClientHeight(const WindowRecord& record) {
    return std::max<LONG>(0, record.rect.bottom - record.rect.top - record.nonClient.cy);
}

bool HasSizeLimits(DWORD style) {
    if (style & WS_CHILD) return false;
    return (style & WS_THICKFRAME) || !(style & WS_POPUP);
}

}  // namespace

// Fills in defaults, then lets the window overwrite them through the pointer in lParam, so a
// window that ignores the message keeps them. When the result is false, *info has not been
// written.
bool QueryMinMaxInfo(HWND hwnd, MINMAXINFO* info) {
    auto record = wincore::Lookup(hwnd);
    if (!record || !info) return false;
    RECT rect;
    {
        std::lock_guard lock(wincore::State().lock);
        if (record->messageOnly || !HasSizeLimits(record->style)) return false;
        rect = record->rect;
    }
    *info = MINMAXINFO{};
    MONITORINFO monitor;
    if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor)) {
        info->ptMaxSize = {monitor.rcWork.right - monitor.rcWork.left,
                           monitor.rcWork.bottom - monitor.rcWork.top};
        info->ptMaxPosition = {monitor.rcWork.left, monitor.rcWork.top};
    }
    info->ptMinTrackSize = {kDefaultMinTrackSize, kDefaultMinTrackSize};
    info->ptMaxTrackSize = {kDefaultMaxTrackSize, kDefaultMaxTrackSize};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(info));
    // A window that answers a minimum above its maximum gets its minimum.
    info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, info->ptMinTrackSize.x);
    info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, info->ptMinTrackSize.y);
    return true;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) { return rect ? TRUE : FALSE; }

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    auto record = wincore::Lookup(hwnd);
    if (!record || !rect) return FALSE;
    RECT local;
    HWND parent = nullptr;
    {
        std::lock_guard lock(wincore::State().lock);
        local = record->rect;
        parent = record->parent;
    }
    POINT origin{};
    if (parent && !ScreenOrigin(parent, origin)) return FALSE;
    *rect = {local.left + origin.x, local.top + origin.y, local.right + origin.x,
             local.bottom + origin.y};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    auto record = wincore::Lookup(hwnd);
    if (!record || !rect) return FALSE;
    std::lock_guard lock(wincore::State().lock);
    *rect = {0, 0, ClientWidth(*record), ClientHeight(*record)};
    return TRUE;
}

void SetNonClientSize(HWND hwnd, SIZE taken) {
    auto record = wincore::Lookup(hwnd);
    if (!record) return;
    LONG width = 0, height = 0;
    {
        std::lock_guard lock(wincore::State().lock);
        // An unchanged size sends nothing, so a WM_SIZE handler that works out its scroll bars
        // again and sets the same size does not start an endless round.
        if (record->nonClient.cx == taken.cx && record->nonClient.cy == taken.cy) return;
        record->nonClient = taken;
        width = ClientWidth(*record);
        height = ClientHeight(*record);
    }
    // The client area changed as when the window is sized: a scroll bar came or went.
    SendMessageW(
        hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED,
        static_cast<LPARAM>(MAKELONG(static_cast<WORD>(width), static_cast<WORD>(height))));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto record = wincore::Lookup(hwnd);
    if (!record) return FALSE;
    MINMAXINFO limits;
    if (!(flags & SWP_NOSIZE) && QueryMinMaxInfo(hwnd, &limits)) {
        // std::clamp needs a lower bound no greater than the upper one, which QueryMinMaxInfo
        // ensures by raising the maximum. With limits of 100 to 500, a cx of 50 becomes 100.
        cx = std::clamp<int>(cx, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
        cy = std::clamp<int>(cy, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
    }
    bool moved = false, sized = false;
    RECT now;
    SIZE client{};
    {
        std::lock_guard lock(wincore::State().lock);
        RECT rect = record->rect;
        // A move keeps the size, and sizing keeps the top-left corner. From {10, 10, 110, 60},
        // moving to (30, 40) gives {30, 40, 130, 90}; sizing that to 200 by 100 gives {30, 40,
        // 230, 140}.
        if (!(flags & SWP_NOMOVE)) {
            const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
            rect = {x, y, x + width, y + height};
        }
        if (!(flags & SWP_NOSIZE)) {
            rect.right = rect.left + (cx < 0 ? 0 : cx);
            rect.bottom = rect.top + (cy < 0 ? 0 : cy);
        }
        moved = rect.left != record->rect.left || rect.top != record->rect.top;
        sized = rect.right - rect.left != record->rect.right - record->rect.left ||
                rect.bottom - rect.top != record->rect.bottom - record->rect.top;
        record->rect = rect;
        if (!record->maximized) record->normalRect = rect;
        now = rect;
        client = {ClientWidth(*record), ClientHeight(*record)};
        // Staying above other windows is a top-level window's state, as WS_EX_TOPMOST shows.
        if (!(flags & SWP_NOZORDER) && !record->parent) {
            if (insertAfter == HWND_TOPMOST) record->exStyle |= WS_EX_TOPMOST;
            else if (insertAfter == HWND_NOTOPMOST) record->exStyle &= ~WS_EX_TOPMOST;
        }
    }
    // The view is told even when the rectangle is unchanged, since the z-order may still change.
    // It gets values copied under the lock, as do the messages, because a handler may place the
    // window again.
    if (IWindowView* view = GetWindowView()) view->Placed(hwnd, now, insertAfter, flags);
    if (moved)
        SendMessageW(
            hwnd, WM_MOVE, 0,
            static_cast<LPARAM>(MAKELONG(static_cast<WORD>(now.left), static_cast<WORD>(now.top))));
    if (sized)
        SendMessageW(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     static_cast<LPARAM>(
                         MAKELONG(static_cast<WORD>(client.cx), static_cast<WORD>(client.cy))));
    return TRUE;
}

BOOL IsZoomed(HWND hwnd) {
    auto record = wincore::Lookup(hwnd);
    if (!record) return FALSE;
    std::lock_guard lock(wincore::State().lock);
    return record->maximized ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    auto record = wincore::Lookup(hwnd);
    if (!record || !placement) return FALSE;
    std::lock_guard lock(wincore::State().lock);
    placement->flags = 0;
    placement->showCmd = record->minimized   ? SW_SHOWMINIMIZED
                         : record->maximized ? SW_SHOWMAXIMIZED
                                             : SW_SHOWNORMAL;
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    placement->rcNormalPosition = record->normalRect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    auto record = wincore::Lookup(hwnd);
    if (!record || !placement) return FALSE;
    {
        std::lock_guard lock(wincore::State().lock);
        record->normalRect = placement->rcNormalPosition;
        // A window that is not maximised takes the new rectangle at once. A maximised one that
        // stays so changes only its normal rectangle; any other showCmd, a minimising one
        // included, clears the flag and restores the rectangle before ShowWindow runs.
        if (!record->maximized) record->rect = record->normalRect;
        if (record->maximized && placement->showCmd != SW_SHOWMAXIMIZED) {
            record->maximized = false;
            record->rect = record->normalRect;
        }
    }
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT rect;
    if (!GetWindowRect(hwnd, &rect)) return nullptr;
    return MonitorFromRect(&rect, flags);
}
