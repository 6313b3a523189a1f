/*
 * Sends commands to the main window and works out on-screen positions from monitor work areas. The
 * functions keep no state: each call asks the system for the current windows and monitors.
 */
#include "app/window_operations.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "platform/monitors.h"
#include "platform/win_user.h"
#include "platform/window_geometry.h"

#include <algorithm>

void PostMainWindowCommand(UINT commandId, LPARAM lParam) {
    HWND main = GetComponent<IZoBaseProgramStuff>()->GetMainWindow();
    if (main) PostMessageW(main, WM_COMMAND, commandId, lParam);
}

int ClampPointXToWorkArea(POINT point) {
    const auto x = static_cast<int>(point.x);
    if (MonitorFromPoint(point, MONITOR_DEFAULTTONULL)) return x;
    MONITORINFO info;
    // The point lies on no monitor here, so the nearest one supplies the edges.
    if (!GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info)) return x;
    const auto left = static_cast<int>(info.rcWork.left);
    // std::clamp needs its lower bound not above the upper one, which the inner max ensures.
    return std::clamp(x, left, std::max(left, static_cast<int>(info.rcWork.right)));
}

void CenterWindow(HWND window) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return;
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    MONITORINFO monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT area = monitor.rcWork;
    RECT over = area;
    HWND parent = GetParent(window);
    const bool child = GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD;
    // Only an owner can be dropped here; a child stays tied to its parent's coordinates.
    if (parent && !child && (!IsWindowVisible(parent) || IsIconic(parent))) parent = nullptr;
    if (parent) GetWindowRect(parent, &over);
    // An 800 wide area starting at 100 and a 300 wide window give x = 100 + 250 = 350.
    LONG x = over.left + ((over.right - over.left) - width) / 2;
    LONG y = over.top + ((over.bottom - over.top) - height) / 2;
    // The left and top limits are applied last, so a window larger than the work area keeps its
    // top left corner visible.
    x = std::max(area.left, std::min(x, area.right - width));
    y = std::max(area.top, std::min(y, area.bottom - height));
    // A child is placed in its parent's client area: the middle of the parent, unclamped.
    if (parent && child) {
        x = ((over.right - over.left) - width) / 2;
        y = ((over.bottom - over.top) - height) / 2;
    }
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
