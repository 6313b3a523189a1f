#pragma once
// The preset menu as data: one submenu per run of consecutive catalogue entries of the same group.

#include "engine/preset_entry.h"
#include "platform/win_types.h"

#include <functional>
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

// Shows the menu at the anchor window and answers the chosen item's id, 0 when nothing was chosen.
// The window side provides it (ui/track_preset_menu.h): the engine does not link the display.
using PresetMenuTracker = std::function<UINT(const PresetMenuModel& menu, HWND anchor)>;
