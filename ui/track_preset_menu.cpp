/*
 * Builds a temporary two-level menu from the model, runs it modally at the anchor and returns the
 * picked id.
 */
#include "ui/track_preset_menu.h"

#include "app/window_operations.h"
#include "platform/display/win_menu.h"
#include "platform/window_geometry.h"

namespace {

HMENU MakeMenu(const PresetMenuModel& model) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    for (const PresetMenuGroup& group : model.groups) {
        HMENU sub = CreatePopupMenu();
        // A group whose sub-menu cannot be created is left out; the others still show.
        if (!sub) continue;
        for (const PresetMenuItem& item : group.items)
            AppendMenuW(sub, MF_STRING, item.id, item.text.c_str());
        // MF_POPUP ties the sub-menu to its parent, so destroying the parent later frees both.
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), group.title.c_str());
    }
    return menu;
}

}  // namespace

UINT TrackPresetMenu(const PresetMenuModel& model, HWND anchor) {
    RECT r{};
    // Checked before the menu exists, so this early return has nothing to destroy.
    if (!GetWindowRect(anchor, &r)) return 0;
    HMENU menu = MakeMenu(model);
    if (!menu) return 0;
    const int x = ClampPointXToWorkArea(POINT{r.left, r.bottom});
    // The choice comes back as the answer: the ids are catalogue positions, not window commands.
    const auto chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD, x, r.bottom, 0, anchor, nullptr));
    DestroyMenu(menu);
    return chosen;
}
