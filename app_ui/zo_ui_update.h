#pragma once

#include "app/i_zo_query_interface.h"
#include "app/i_zo_ui_update.h"
#include "platform/contained_window.h"
#include "platform/message_loop.h"
#include "platform/msg_map.h"
#include "platform/win_window.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The command-state component: per command id the enabled, check and radio state, carried to
// pop-up menus of hooked windows as they open and to tool bars and dialog controls at idle time.
// Main thread.
class ZoUiUpdate final : public IZoUiUpdate, public CMessageMap, public CIdleHandler {
public:
    // Element types and state bits.
    static constexpr WORD kPopup = 1, kMenuBar = 2, kChildWindow = 4, kToolBar = 8, kStatusBar = 16;
    static constexpr std::uint32_t kDisabled = 0x100, kChecked = 0x200, kChecked2 = 0x400,
                                   kRadio = 0x800, kText = 0x2000;

    explicit ZoUiUpdate(IZoQueryInterface* registry);
    ~ZoUiUpdate() override;
    ZoUiUpdate(const ZoUiUpdate&) = delete;
    ZoUiUpdate& operator=(const ZoUiUpdate&) = delete;

    void SetAccelText(UINT id, const std::wstring& text) override;
    void LoadAccelTexts(HACCEL accelerators) override;
    void ClearAccelTexts() override;
    void ExcludeAccelRange(UINT first, UINT last) override;
    WNDPROC HookWindow(HWND window) override;
    bool AddToolBar(HWND toolBar) override;
    bool AddChildWindowContainer(HWND window) override;
    bool RemoveUpdateElement(UINT id) override;
    void SetMessageLoop(CMessageLoop* loop) override;
    void UpdateNow(bool force) override;
    bool AddUpdateElement(UINT id, WORD type) override;
    bool Enable(UINT id, bool enable, bool force) override;
    bool SetCheck(UINT id, bool check, bool force) override;
    bool SetRadioMenuItem(UINT id, UINT first, UINT last, bool force) override;
    void SetMenuPosition(const char* name, int position) override;
    int GetMenuPosition(const char* name, int def) override;

    BOOL OnIdle() override;

    BEGIN_MSG_MAP(ZoUiUpdate)
    MESSAGE_HANDLER(WM_INITMENUPOPUP, OnInitMenuPopup)
    END_MSG_MAP()

private:
    struct Element {
        UINT id = 0;
        WORD type = 0;
        std::uint32_t state = 0;
        UINT radioFirst = 0;
        UINT radioLast = 0;
        std::wstring text;
    };

    Element* Find(UINT id);
    void Mark(Element& element, bool changed, bool force);
    // A test's or an unattended run's script may ask for a command once it becomes available.
    void GiveScriptedCommand(UINT id);
    // Brings the pop-up items of the menu (and its sub-menus, depth levels down) up to date;
    // answers whether the menu holds an item that is neither disabled nor grayed.
    bool UpdatePopup(HMENU menu, int depth);
    void RewriteAccelTexts(HMENU menu);
    LRESULT OnInitMenuPopup(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    IZoQueryInterface* registry_;
    std::vector<Element> elements_;  // in registration order
    bool everAdded_ = false;
    WORD dirtyTypes_ = 0;
    std::vector<HWND> toolBars_;
    std::vector<HWND> containers_;
    CMessageLoop* loop_ = nullptr;
    int nextHook_ = 1;
    std::map<int, std::unique_ptr<CContainedWindow>> hooked_;
    std::map<UINT, std::wstring> accelTexts_;
    std::map<UINT, UINT> keptRanges_;
    std::map<std::string, int> menuPositions_;
};
