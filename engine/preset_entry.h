#pragma once

#include "engine/preset_settings.h"

#include <string>

// One row of the preset catalogue.
struct PresetEntry {
    PresetSettings settings;
    std::wstring displayName;  // the map's "name" as written
    std::wstring group;        // the map's "group": the submenu the preset appears in
};
