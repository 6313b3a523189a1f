/*
 * Builds the menu in one pass, comparing each entry's group with the last submenu's title alone.
 * Ids run on across submenus: groups A, B, A give three submenus with ids 1, 2, 3.
 */
#include "engine/preset_menu_model.h"

PresetMenuModel BuildPresetMenu(const std::vector<PresetEntry>& catalogue) {
    PresetMenuModel menu;
    UINT id = 1;
    for (const PresetEntry& entry : catalogue) {
        if (menu.groups.empty() || menu.groups.back().title != entry.group)
            menu.groups.push_back({entry.group, {}});
        menu.groups.back().items.push_back({id++, entry.displayName});
    }
    return menu;
}
