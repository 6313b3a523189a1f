#pragma once
// The maker's other products at the top of the Tools menu (after the Language sub-menu): one item
// each, with the product's small icon in the menu bar; choosing one starts the product when it is
// installed and otherwise shows what it is and where to get it. Main thread.

#include "platform/win_types.h"

#include <string>
#include <utility>
#include <vector>

class CCommandBarCtrl;
class IZoQueryInterface;

class CDispatchTools {
public:
    explicit CDispatchTools(IZoQueryInterface* registry) : registry_(registry) {}

    // The products of the menu, in order: the companion player, the maker's other programs and
    // this one, without the one that is this program.
    std::vector<std::string> ListOtherProducts() const;
    // Items at the top of the menu's first pop-up and a separator after them; nothing without it.
    void BuildProductsMenu(HMENU menu);
    void OnProductCommand(UINT id, HWND owner);
    // Each product's small icon beside its item.
    void AddProductIconsToCommandBar(CCommandBarCtrl& bar);

private:
    // The products that get items, in menu order: those the catalogue has a name for.
    std::vector<std::pair<std::string, std::wstring>> ProductsWithItems() const;
    void RunOrShowProduct(const std::string& code, HWND owner);

    IZoQueryInterface* registry_;
};
