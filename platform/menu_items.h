#pragma once
// Internal to the window layer: a read-only view of a menu's items for the pop-up display.

#include "platform/win_types.h"

#include <string>
#include <vector>

namespace menuinternal {

struct ItemView {
    UINT id;
    UINT type;
    UINT state;
    std::wstring text;
    HMENU sub;
    HBITMAP bitmap;
};

std::vector<ItemView> Items(HMENU menu);

}  // namespace menuinternal
