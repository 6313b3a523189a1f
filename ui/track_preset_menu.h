#pragma once

#include "engine/preset_menu_model.h"
#include "platform/win_types.h"

// Shows the menu as a pop-up at the anchor window's bottom-left corner, one sub-menu per group, and
// waits for the user (a scripted "popup" answer chooses without one). The chosen item's id, or 0
// when the menu was dismissed or cannot be shown (no anchor window). Main thread.
UINT TrackPresetMenu(const PresetMenuModel& menu, HWND anchor);
