#pragma once
// A registry for the output-naming and conversion tests: the real settings store over an
// in-memory registry, the real tag catalogue, output names, destination and preset catalogue,
// and a user interface whose message-box answers the test scripts.

#include "app/component_accessor.h"
#include "app/i_zo_ui_mgr.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "app/zo_program_settings.h"
#include "engine/zo_rs_presets.h"
#include "platform/registry.h"
#include "playlist/encoding_destination.h"
#include "playlist/encoding_out_files.h"
#include "playlist/playlist_item.h"
#include "playlist/zo_playlist_item_meta.h"

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {

class ScriptedUiMgr final : public IZoUiMgr {
public:
    // Each question takes the next answer; with none left it gets 0, as from a box that could
    // not be shown.
    std::deque<int> answers;
    std::vector<std::wstring> questions;

    int MessageBox(const wchar_t* text, UINT, HWND, const wchar_t*) override {
        questions.emplace_back(text ? text : L"");
        if (answers.empty()) return 0;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int TrackPopupMenu(HMENU, UINT, int, int, HWND, LPARAM, LPARAM, LPARAM) override { return 0; }
    bool GetCustomRect(std::uint32_t, RECT&, std::uint32_t&) override { return false; }
    void SetCustomRect(std::uint32_t, int, int, int, int, std::uint32_t) override {}
    // Records the dialog ids asked for; answers modalResult (-1: no skinned dialog).
    INT_PTR DoModalDialog(ZoBaseLogic*, UINT dialogId, HWND) override {
        modalIds.push_back(dialogId);
        return modalResult;
    }
    HWND CreateModelessDialog(ZoBaseLogic*, UINT, HWND) override { return nullptr; }
    void SkinWindow(HWND, LPARAM) override {}
    bool InitSkins() override { return true; }
    void NoOp(LPARAM, LPARAM) override {}
    std::wstring GetCurrentSkin() override { return {}; }
    void GetSkinNames(std::vector<std::wstring>& names) override { names.clear(); }
    void SetCurrentSkin(const std::wstring&) override {}
    boost::signals2::connection ConnectSkinChanged(const SkinChangedSignal::slot_type&) override { return {}; }
    COLORREF GetSysColor(int) override { return 0; }
    int GetSkinValue(std::uint32_t, int def) override { return def; }
    int GetSkinValueByName(const std::wstring&) override { return 0; }

    std::vector<UINT> modalIds;
    INT_PTR modalResult = -1;
};

struct EncodingEnvironment {
    EncodingEnvironment() {
        UseMemoryRegistry();
        registry.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        registry.RegisterFactory("ZoProgramSettings", ZoObjDelayCreate<IZoProgramSettings, ZoProgramSettings>(), "");
        registry.RegisterFactory("ZoPlaylistItemMeta", ZoObjDelayCreate<IZoPlaylistItemMeta, ZoPlaylistItemMeta>(),
                                 "");
        registry.RegisterFactory("ZoEncodingOutFiles", ZoObjDelayCreate<IZoEncodingOutFiles, EncodingOutFiles>(), "");
        registry.RegisterFactory("ZoEncodingDestination",
                                 ZoObjDelayCreate<IZoEncodingDestination, EncodingDestination>(), "");
        registry.RegisterFactory("ZoRsPresets", ZoObjDelayCreate<IZoRsPresets, ZoRsPresets>(), "");
        registry.RegisterInstance("ZoUiMgr", AsRegistered<IZoUiMgr>(ui), "");
    }
    ~EncodingEnvironment() { UseMemoryRegistry(); }

    template <class Interface>
    std::shared_ptr<Interface> Get() {
        return ComponentAccessor<Interface>(&registry).Get();
    }

    std::shared_ptr<ScriptedUiMgr> ui = std::make_shared<ScriptedUiMgr>();
    ZoProgramMgr registry;
};

inline PlaylistItemPtr MakeItem(std::initializer_list<std::pair<MetaType, std::wstring>> fields) {
    auto item = std::make_shared<PlaylistItem>();
    for (const auto& [code, text] : fields) item->meta[code] = text;
    return item;
}

}  // namespace test
