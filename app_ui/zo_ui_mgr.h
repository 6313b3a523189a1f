#pragma once

#include "app/i_zo_query_interface.h"
#include "app/i_zo_ui_mgr.h"
#include "app_ui/skin_library.h"

#include <deque>
#include <map>
#include <string>

// The skin manager: loads the skin library beside the program, lists the skins of the "skins"
// folder it accepts and chooses the one named in "Skin\Current". Message boxes, pop-up menus and
// dialogs go to the library while a skin is active and to the plain window calls otherwise.
// Main thread.
class ZoUiMgr final : public IZoUiMgr {
public:
    explicit ZoUiMgr(IZoQueryInterface* registry);
    ~ZoUiMgr() override;
    ZoUiMgr(const ZoUiMgr&) = delete;
    ZoUiMgr& operator=(const ZoUiMgr&) = delete;

    int MessageBox(const wchar_t* text, UINT type, HWND owner, const wchar_t* caption) override;
    int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND window, LPARAM extra1,
                       LPARAM extra2, LPARAM extra3) override;
    bool GetCustomRect(std::uint32_t id, RECT& rect, std::uint32_t& flags) override;
    void SetCustomRect(std::uint32_t id, int left, int top, int right, int bottom,
                       std::uint32_t flags) override;
    INT_PTR DoModalDialog(ZoBaseLogic* logic, UINT dialogId, HWND parent) override;
    HWND CreateModelessDialog(ZoBaseLogic* logic, UINT dialogId, HWND parent) override;
    void SkinWindow(HWND window, LPARAM unused) override;
    bool InitSkins() override;
    void NoOp(LPARAM a, LPARAM b) override;
    std::wstring GetCurrentSkin() override;
    void GetSkinNames(std::vector<std::wstring>& names) override;
    void SetCurrentSkin(const std::wstring& name) override;
    boost::signals2::connection ConnectSkinChanged(
        const SkinChangedSignal::slot_type& slot) override;
    COLORREF GetSysColor(int index) override;
    int GetSkinValue(std::uint32_t id, int def) override;
    int GetSkinValueByName(const std::wstring& name) override;

private:
    struct SkinEntry {
        std::wstring name;
        std::wstring path;  // empty for the plain windows entry
    };
    struct CustomRect {
        RECT rect;
        std::uint32_t flags = 0;
    };

    void LoadLibrary();
    void UnloadLibrary();
    void ListSkins();
    SkinResources* Resources() const;

    IZoQueryInterface* registry_;
    std::deque<SkinEntry> skins_;
    std::wstring libraryPath_;
    HMODULE library_ = nullptr;
    SkinLibrary* root_ = nullptr;
    bool active_ = false;
    std::wstring current_;
    std::map<std::uint32_t, CustomRect> customRects_;
    SkinChangedSignal skinChanged_;
};
