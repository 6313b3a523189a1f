#pragma once
// The Language sub-menu at the top of the Tools menu: one radio item per installed language (at
// most 310), the saved one marked; choosing one switches the user interface to it, at once when
// the language component reloads on the fly, else after a restart the user agrees to. Main thread.

#include "platform/win_types.h"

class IZoQueryInterface;

class CDispatchLanguage {
public:
    static constexpr int kMaxLanguages = 310;

    explicit CDispatchLanguage(IZoQueryInterface* registry) : registry_(registry) {}

    // Registers each language's command as a radio menu item of the command states, then builds
    // the sub-menu into the menu's first pop-up. Registering again adds only what is missing.
    void RegisterLanguageCommands(HMENU menu);
    // The sub-menu and a separator at the top of the menu's first pop-up; nothing without one.
    void BuildLanguageMenu(HMENU menu);
    // owner: the window a restart question belongs to; dispatch: the window that ends the program.
    void OnLanguageCommand(UINT id, HWND dispatch, HWND owner);

private:
    IZoQueryInterface* registry_;
};
