/*
 * Fills the top of the first pop-up menu with the other products and acts on a choice.
 * ProductsWithItems is the one list behind the menu, the icons and the command: an item's id is
 * ID_PRODUCT_FIRST plus its index there, so all three must see the same order. The list is built
 * anew on each call; a chosen index leads to a product code, and the code to a program start or to
 * the not-installed dialog.
 */
#include "ui/shared/dispatch_tools.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_our_products.h"
#include "app/i_zo_program_info.h"
#include "app/language_text.h"
#include "app/path_utils.h"
#include "app/start_program.h"
#include "app/text_convert.h"
#include "app_ui/not_installed_dialog.h"
#include "platform/display/command_bar_ctrl.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_menu.h"
#include "platform/program_log.h"
#include "ui/shared/command_ids.h"

namespace {

// The companion player first and this program last.
constexpr const char* kProducts[] = {"TSP", "FCR", "SCL", "DSW", "WVS", "TPC", "RS"};
constexpr UINT kCannotStartText = 11710;

}  // namespace

std::vector<std::string> CDispatchTools::ListOtherProducts() const {
    const std::string self = WideToUtf8(
        ComponentAccessor<IZoProgramInfo>(registry_).Get()->GetProgramKey());
    std::vector<std::string> codes;
    for (const char* code : kProducts)
        if (self != code) codes.emplace_back(code);
    return codes;
}

std::vector<std::pair<std::string, std::wstring>> CDispatchTools::ProductsWithItems() const {
    auto products = ComponentAccessor<IZoOurProducts>(registry_).Get();
    std::vector<std::pair<std::string, std::wstring>> named;
    for (const std::string& code : ListOtherProducts()) {
        // The ids 43101 to 43150 have room for 50 items: the difference is 49, so the loop stops
        // once 50 are named.
        if (named.size() > ID_PRODUCT_LAST - ID_PRODUCT_FIRST) break;
        std::wstring name;
        if (products->GetProductName(code, name, nullptr)) named.emplace_back(code, name);
    }
    return named;
}

void CDispatchTools::BuildProductsMenu(HMENU menu) {
    HMENU tools = GetSubMenu(menu, 0);
    if (!tools) return;
    // Both the place in the pop-up and the offset of the id, so the new items push the existing
    // entries down and keep their ids in step with the list.
    UINT position = 0;
    for (const auto& [code, name] : ProductsWithItems()) {
        // An ampersand of the name is shown, not taken as the access key's mark.
        std::wstring shown;
        for (wchar_t c : name) shown += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
        InsertMenuW(tools, position, MF_BYPOSITION | MF_STRING, ID_PRODUCT_FIRST + position,
                    shown.c_str());
        ++position;
    }
    if (position > 0) InsertMenuW(tools, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void CDispatchTools::OnProductCommand(UINT id, HWND owner) {
    const auto products = ProductsWithItems();
    // Id 43103 gives index 2. An id below the first wraps to a large index, but the next line
    // rejects it before use.
    const std::size_t index = id - ID_PRODUCT_FIRST;
    if (id < ID_PRODUCT_FIRST || index >= products.size()) return;
    RunOrShowProduct(products[index].first, owner);
}

void CDispatchTools::RunOrShowProduct(const std::string& code, HWND owner) {
    std::wstring path;
    if (ComponentAccessor<IZoOurProducts>(registry_).Get()->GetProductExePath(code, path)) {
        // A program is started, in its own folder; the desktop's opener would only open it as a
        // document.
        if (!StartProgram(path, L"", GetPathDirectory(path)))
            WriteProgramLog(
                FormatText(*ComponentAccessor<IZoMultiLanguage>(registry_).Get(), kCannotStartText,
                           L"Cannot start %s: it is not a program this system can run", path));
        return;
    }
    ShowNotInstalledDialog(code, owner);
}

void CDispatchTools::AddProductIconsToCommandBar(CCommandBarCtrl& bar) {
    auto catalogue = ComponentAccessor<IZoOurProducts>(registry_).Get();
    const auto products = ProductsWithItems();
    for (std::size_t i = 0; i < products.size(); ++i) {
        HICON icon = catalogue->GetProductIcon(products[i].first, /*smallIcon=*/true);
        // A product without an icon is passed over without shifting the others, since the id comes
        // from i.
        if (!icon) continue;
        bar.AddIcon(icon, ID_PRODUCT_FIRST + static_cast<UINT>(i));
        DestroyIcon(icon);
    }
}
