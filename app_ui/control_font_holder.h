#pragma once
// A control's own font, derived from the font it shows: kept here while the control uses it and
// deleted with the holder or when the holder makes another. Main thread.

#include "platform/win_types.h"

class ControlFontHolder {
public:
    ControlFontHolder() = default;
    ~ControlFontHolder();
    ControlFontHolder(const ControlFontHolder&) = delete;
    ControlFontHolder& operator=(const ControlFontHolder&) = delete;

    // Gives the control a copy of its font (the display's font when it has none of its own) whose
    // height is scaled by the factor (rounded half away from zero; the old height when that gives
    // 0) and, when weight >= 0, of that weight. False, and nothing changed, when no font can be
    // made.
    bool ScaleControlFont(double factor, HWND control, int weight = -1);

private:
    HFONT font_ = nullptr;
};
