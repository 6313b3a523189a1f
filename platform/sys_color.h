#pragma once
// System colours by their COLOR_ index, as the default light scheme gives them.

#include "platform/win_types.h"

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}

// 0 (black) for an index that names no system colour. Safe from any thread.
COLORREF GetSysColor(int index);
