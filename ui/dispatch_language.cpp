/*
 * Offers the program's languages as a radio group in the first submenu and carries out the choice.
 * A command id is ID_LANGUAGE_FIRST plus the language's index, and registering, building and
 * choosing all rely on this. The ids are registered with the UI updater first, then the menu is
 * built and the saved language marked.
 */
#include "ui/dispatch_language.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_ui_mgr.h"
#include "app/i_zo_ui_update.h"
#include "app/language_text.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_shell_ui.h"
#include "ui/shared/command_ids.h"

#include <algorithm>
#include <string>

namespace {

constexpr WORD kRadioMenuItem = 0x801;
constexpr UINT kLanguageMenuText = 404;
constexpr UINT kRestartNotice = 0;

}  // namespace

void CDispatchLanguage::RegisterLanguageCommands(HMENU menu) {
    if (GetSubMenu(menu, 0)) {
        auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
        const auto count = std::min<std::size_t>(
            ComponentAccessor<IZoMultiLanguage>(registry_).Get()->GetLanguages().size(),
            kMaxLanguages);
        // Each id is registered before BuildLanguageMenu sets the radio mark on one of them.
        for (std::size_t i = 0; i < count; ++i)
            update->AddUpdateElement(ID_LANGUAGE_FIRST + static_cast<UINT>(i), kRadioMenuItem);
    }
    BuildLanguageMenu(menu);
}

void CDispatchLanguage::BuildLanguageMenu(HMENU menu) {
    HMENU tools = GetSubMenu(menu, 0);
    if (!tools) return;
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    const LanguageInfo saved = language->GetSavedLanguage();
    HMENU popup = CreatePopupMenu();
    for (const LanguageInfo& info : language->GetLanguages()) {
        // The number of entries so far is the next language's index: the third language finds two
        // entries, gets ID_LANGUAGE_FIRST + 2, and OnLanguageCommand turns that back into 2.
        const int count = GetMenuItemCount(popup);
        if (count >= kMaxLanguages) break;
        const UINT id = ID_LANGUAGE_FIRST + static_cast<UINT>(count);
        AppendMenuW(popup, MF_STRING, id, info.name.c_str());
        if (SameLanguage(info, saved))
            update->SetRadioMenuItem(id, ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, true);
    }
    // Without languages the popup is not attached to a menu, so it has to be destroyed here.
    if (GetMenuItemCount(popup) == 0) {
        DestroyMenu(popup);
        return;
    }
    const std::wstring caption = LoadText(*language, kLanguageMenuText, L"Language");
    InsertMenuW(tools, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                caption.c_str());
    // The popup went in at position 0, so position 1 puts the separator between it and the older
    // entries.
    InsertMenuW(tools, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void CDispatchLanguage::OnLanguageCommand(UINT id, HWND dispatch, HWND owner) {
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
    const std::size_t index = id - ID_LANGUAGE_FIRST;
    if (id < ID_LANGUAGE_FIRST || index >= language->GetLanguages().size()) return;
    // A copy, as it is compared and its key is used after the language switch.
    const LanguageInfo chosen = language->GetLanguages()[index];
    // On the fly, the menus and the main window are rebuilt in the new language before this
    // returns.
    language->SelectLanguage(static_cast<int>(index));
    ComponentAccessor<IZoUiUpdate>(registry_).Get()->SetRadioMenuItem(id, ID_LANGUAGE_FIRST,
                                                                      ID_LANGUAGE_LAST, true);
    // The current language now equals the chosen one if the switch took effect, and no notice is
    // needed.
    if (SameLanguage(language->GetCurrentLanguage(), chosen)) return;
    if (registry_ && registry_->GetInitParam("ZoMultiLanguage")->GetInt("onfly", 0) != 0) return;
    // A restart is needed: the notice in the current language and in the chosen one.
    std::wstring text;
    language->FormatString(text, kRestartNotice, L"");
    std::wstring other;
    // The second text is added only if it loads and differs; when the first is empty, it stands
    // alone without the blank line.
    if (language->LoadLanguageString(chosen.GetKey(), kRestartNotice, other) && other != text)
        text += (text.empty() ? L"" : L"\n\n") + other;
    const int answer = ComponentAccessor<IZoUiMgr>(registry_).Get()->MessageBox(
        text.c_str(), MB_YESNO | MB_ICONQUESTION, owner, nullptr);
    if (answer != IDYES) return;
    ComponentAccessor<IZoBaseProgramStuff>(registry_).Get()->SetRestartRequested(true);
    // The restart request is set before the exit command is queued. Posting lets this handler
    // return before the closing begins.
    PostMessageW(dispatch, WM_COMMAND, ID_APP_EXIT, 0);
}
