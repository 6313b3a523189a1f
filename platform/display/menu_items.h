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

// While set, the pop-up menus shown close on Left (at their first level) and on Right (at an item
// without a sub-menu) and store -1 or +1 there: a menu bar then opens its neighbour. Null ends it.
// With selectFirst (a menu opened from the keyboard) each shows its first item chosen.
void SetMenuBarSideKeys(int* side, bool selectFirst);

}  // namespace menuinternal
