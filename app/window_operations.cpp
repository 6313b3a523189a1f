#include "app/window_operations.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "platform/monitors.h"
#include "platform/win_user.h"

#include <algorithm>

void PostMainWindowCommand(UINT commandId) {
    HWND main = GetComponent<IZoBaseProgramStuff>()->GetMainWindow();
    if (main) PostMessageW(main, WM_COMMAND, commandId, 0);
}

int ClampPointXToWorkArea(POINT point) {
    const auto x = static_cast<int>(point.x);
    if (MonitorFromPoint(point, MONITOR_DEFAULTTONULL)) return x;
    MONITORINFO info;
    if (!GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info)) return x;
    const auto left = static_cast<int>(info.rcWork.left);
    return std::clamp(x, left, std::max(left, static_cast<int>(info.rcWork.right)));
}
