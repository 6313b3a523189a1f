#pragma once

#include "engine/preset_menu_model.h"
#include "platform/win_types.h"

// Shows the menu as a pop-up below the anchor window and waits for the user. The chosen item's id,
// or 0 when the menu was dismissed or cannot be shown. Main thread.
UINT TrackPresetMenu(const PresetMenuModel& menu, HWND anchor);
