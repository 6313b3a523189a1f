#pragma once
// The preset menu as data: one submenu per run of consecutive catalogue entries of the same group.

#include "engine/preset_entry.h"
#include "platform/win_types.h"

#include <string>
#include <vector>

struct PresetMenuItem {
    UINT id = 0;  // catalogue index + 1; 0 is the dismissed menu's answer
    std::wstring text;
};

struct PresetMenuGroup {
    std::wstring title;
    std::vector<PresetMenuItem> items;
};

struct PresetMenuModel {
    std::vector<PresetMenuGroup> groups;
};

// A group that comes back after another one gets a submenu of its own with the same title.
PresetMenuModel BuildPresetMenu(const std::vector<PresetEntry>& catalogue);
