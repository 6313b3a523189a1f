#pragma once

#include "app/component_accessor.h"
#include "platform/win_structs.h"
#include "platform/win_types.h"

#include <cstdint>
#include <string>

class CMessageLoop;

// One row of a command-state table: the commands first..last, and flags whose low 16 bits are the
// element type word (1 pop-up item, 2 menu bar, 4 dialog control, 8 tool-bar button, 16 status
// pane); bit 0x100 also disables them at registration. A row whose first id is 0 ends a table.
struct UiUpdateRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t flags = 0;
};

// Enabled, checked and radio state per command id, carried to menus, tool bars and dialog controls
// on idle time and when a pop-up menu opens. Main thread.
class IZoUiUpdate {
public:
    // An empty text removes the id's text.
    virtual void SetAccelText(UINT id, const std::wstring& text) = 0;
    virtual void LoadAccelTexts(HACCEL accelerators) = 0;
    virtual void ClearAccelTexts() = 0;
    // Menu items of first..last keep their texts; a later range with the same first id replaces it.
    virtual void ExcludeAccelRange(UINT first, UINT last) = 0;
    // The window's previous procedure, null when it cannot be subclassed.
    virtual WNDPROC HookWindow(HWND window) = 0;
    // False for a null window.
    virtual bool AddToolBar(HWND toolBar) = 0;
    virtual bool AddChildWindowContainer(HWND window) = 0;
    // False when the id is not registered.
    virtual bool RemoveUpdateElement(UINT id) = 0;
    // Not owned; null leaves the loop given before.
    virtual void SetMessageLoop(CMessageLoop* loop) = 0;
    virtual void UpdateNow(bool force) = 0;
    // False when the id is already registered.
    virtual bool AddUpdateElement(UINT id, WORD type) = 0;
    virtual bool Enable(UINT id, bool enable, bool force) = 0;
    virtual bool SetCheck(UINT id, bool check, bool force) = 0;
    virtual bool SetRadioMenuItem(UINT id, UINT first, UINT last, bool force) = 0;
    virtual void SetMenuPosition(const char* name, int position) = 0;
    // def for a null or unknown name.
    virtual int GetMenuPosition(const char* name, int def) = 0;
    virtual ~IZoUiUpdate() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoUiUpdateEmpty : public IZoUiUpdate {
public:
    void SetAccelText(UINT, const std::wstring&) override {}
    void LoadAccelTexts(HACCEL) override {}
    void ClearAccelTexts() override {}
    void ExcludeAccelRange(UINT, UINT) override {}
    WNDPROC HookWindow(HWND) override { return nullptr; }
    bool AddToolBar(HWND) override { return false; }
    bool AddChildWindowContainer(HWND) override { return false; }
    bool RemoveUpdateElement(UINT) override { return false; }
    void SetMessageLoop(CMessageLoop*) override {}
    void UpdateNow(bool) override {}
    bool AddUpdateElement(UINT, WORD) override { return false; }
    bool Enable(UINT, bool, bool) override { return false; }
    bool SetCheck(UINT, bool, bool) override { return false; }
    bool SetRadioMenuItem(UINT, UINT, UINT, bool) override { return false; }
    void SetMenuPosition(const char*, int) override {}
    int GetMenuPosition(const char*, int def) override { return def; }
};

template <>
struct ComponentTraits<IZoUiUpdate> {
    static constexpr const char* kName = "ZoUiUpdate";
    using Empty = ZoUiUpdateEmpty;
};
