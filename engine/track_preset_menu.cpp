#include "engine/track_preset_menu.h"

// Pop-up menus belong to the window layer, which this build does not have yet: the menu counts as
// dismissed.
UINT TrackPresetMenu(const PresetMenuModel&, HWND) { return 0; }
