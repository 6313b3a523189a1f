#pragma once

#include "app/component_accessor.h"
#include "platform/sys_color.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

#include <cstdint>
#include <string>
#include <vector>

class ZoBaseLogic;

// Message boxes, pop-up menus and dialogs, drawn by the skin library when a skin is active and by
// the plain window calls otherwise. Main thread.
class IZoUiMgr {
public:
    using SkinChangedSignal = boost::signals2::signal<void(const std::wstring& name)>;

    // A null owner means the main window, a null caption the full product name. The button id.
    virtual int MessageBox(const wchar_t* text, UINT type, HWND owner, const wchar_t* caption) = 0;
    // The chosen command, or the result of the plain menu call. extra1 to extra3 go to the skin
    // library only.
    virtual int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND window, LPARAM extra1,
                               LPARAM extra2, LPARAM extra3) = 0;
    // False when the id is unknown; rect and flags are then left alone.
    virtual bool GetCustomRect(std::uint32_t id, RECT& rect, std::uint32_t& flags) = 0;
    virtual void SetCustomRect(std::uint32_t id, int left, int top, int right, int bottom,
                               std::uint32_t flags) = 0;
    // -1 when no skinned dialog is provided; the caller then shows its own dialog class.
    virtual INT_PTR DoModalDialog(ZoBaseLogic* logic, UINT dialogId, HWND parent) = 0;
    // Null when no skinned dialog is provided.
    virtual HWND CreateModelessDialog(ZoBaseLogic* logic, UINT dialogId, HWND parent) = 0;
    virtual void SkinWindow(HWND window, LPARAM unused) = 0;
    // False when no skin could be chosen or the chosen one failed to load.
    virtual bool InitSkins() = 0;
    virtual void NoOp(LPARAM a, LPARAM b) = 0;
    virtual std::wstring GetCurrentSkin() = 0;
    // Emptied first.
    virtual void GetSkinNames(std::vector<std::wstring>& names) = 0;
    // An unlisted name does nothing.
    virtual void SetCurrentSkin(const std::wstring& name) = 0;
    virtual boost::signals2::connection ConnectSkinChanged(
        const SkinChangedSignal::slot_type& slot) = 0;
    virtual COLORREF GetSysColor(int index) = 0;
    virtual int GetSkinValue(std::uint32_t id, int def) = 0;
    virtual int GetSkinValueByName(const std::wstring& name) = 0;
    virtual ~IZoUiMgr() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoUiMgrEmpty : public IZoUiMgr {
public:
    int MessageBox(const wchar_t*, UINT, HWND, const wchar_t*) override { return 0; }
    int TrackPopupMenu(HMENU, UINT, int, int, HWND, LPARAM, LPARAM, LPARAM) override { return 0; }
    bool GetCustomRect(std::uint32_t, RECT&, std::uint32_t&) override { return false; }
    void SetCustomRect(std::uint32_t, int, int, int, int, std::uint32_t) override {}
    INT_PTR DoModalDialog(ZoBaseLogic*, UINT, HWND) override { return -1; }
    HWND CreateModelessDialog(ZoBaseLogic*, UINT, HWND) override { return nullptr; }
    void SkinWindow(HWND, LPARAM) override {}
    bool InitSkins() override { return true; }
    void NoOp(LPARAM, LPARAM) override {}
    std::wstring GetCurrentSkin() override { return {}; }
    void GetSkinNames(std::vector<std::wstring>& names) override { names.clear(); }
    void SetCurrentSkin(const std::wstring&) override {}
    boost::signals2::connection ConnectSkinChanged(const SkinChangedSignal::slot_type&) override {
        return {};
    }
    COLORREF GetSysColor(int index) override { return ::GetSysColor(index); }
    int GetSkinValue(std::uint32_t, int def) override { return def; }
    int GetSkinValueByName(const std::wstring&) override { return 0; }
};

template <>
struct ComponentTraits<IZoUiMgr> {
    static constexpr const char* kName = "ZoUiMgr";
    using Empty = ZoUiMgrEmpty;
};
