#include "ui/track_preset_menu.h"

#include "platform/monitors.h"
#include "platform/win_menu.h"
#include "platform/window_geometry.h"

#include <algorithm>

namespace {

// A point left of or right of every screen is brought back to the nearest monitor's work area, so
// the menu does not open off screen when the anchor is partly outside.
int ClampXToWorkArea(POINT point) {
    const auto x = static_cast<int>(point.x);
    if (MonitorFromPoint(point, MONITOR_DEFAULTTONULL)) return x;
    MONITORINFO info;
    if (!GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info)) return x;
    const auto left = static_cast<int>(info.rcWork.left);
    return std::clamp(x, left, std::max(left, static_cast<int>(info.rcWork.right)));
}

HMENU MakeMenu(const PresetMenuModel& model) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    for (const PresetMenuGroup& group : model.groups) {
        HMENU sub = CreatePopupMenu();
        if (!sub) continue;
        for (const PresetMenuItem& item : group.items) AppendMenuW(sub, MF_STRING, item.id, item.text.c_str());
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), group.title.c_str());
    }
    return menu;
}

}  // namespace

UINT TrackPresetMenu(const PresetMenuModel& model, HWND anchor) {
    RECT r{};
    if (!GetWindowRect(anchor, &r)) return 0;
    HMENU menu = MakeMenu(model);
    if (!menu) return 0;
    const int x = ClampXToWorkArea(POINT{r.left, r.bottom});
    // The choice comes back as the answer: the ids are catalogue positions, not window commands.
    const auto chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, x, r.bottom, 0, anchor, nullptr));
    DestroyMenu(menu);
    return chosen;
}
