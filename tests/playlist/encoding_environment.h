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
#include "engine/ff_record_archive.h"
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

// Answers message boxes from a script and notes modal dialogs; everything else answers as the
// null object does.
class ScriptedUiMgr final : public ZoUiMgrEmpty {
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
    // Records the dialog ids asked for; answers modalResult (-1: no skinned dialog).
    INT_PTR DoModalDialog(ZoBaseLogic*, UINT dialogId, HWND) override {
        modalIds.push_back(dialogId);
        return modalResult;
    }

    std::vector<UINT> modalIds;
    INT_PTR modalResult = -1;
};

struct EncodingEnvironment {
    EncodingEnvironment() {
        UseMemoryRegistry();
        registry.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        registry.RegisterFactory("ZoProgramSettings",
                                 ZoObjDelayCreate<IZoProgramSettings, ZoProgramSettings>(), "");
        registry.RegisterFactory("ZoPlaylistItemMeta",
                                 ZoObjDelayCreate<IZoPlaylistItemMeta, ZoPlaylistItemMeta>(), "");
        registry.RegisterFactory("ZoEncodingOutFiles",
                                 ZoObjDelayCreate<IZoEncodingOutFiles, EncodingOutFiles>(), "");
        registry.RegisterFactory("ZoEncodingDestination",
                                 ZoObjDelayCreate<IZoEncodingDestination, EncodingDestination>(),
                                 "");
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

// The preset's settings records on the item, as the convert command stores them: bit rates in
// bit/s. False when a record cannot be written.
inline bool StorePresetRecords(PlaylistItem& item, const PresetSettings& preset) {
    FfStreamVideo video = preset.video;
    FfStreamAudio audio = preset.audio;
    if (video.mode == RateModeConstantBitRate) video.mode_value *= 1000;
    if (audio.mode == RateModeConstantBitRate || audio.mode == RateModeAverageBitRate)
        audio.mode_value *= 1000;
    std::string text;
    if (!SaveFfFileText(preset.file, text)) return false;
    item.SetTech("rs_file", text);
    if (!SaveFfStreamVideoText(video, text)) return false;
    item.SetTech("rs_video", text);
    if (!SaveFfStreamAudioText(audio, text)) return false;
    item.SetTech("rs_audio", text);
    return true;
}

inline PlaylistItemPtr MakeItem(std::initializer_list<std::pair<MetaType, std::wstring>> fields) {
    auto item = std::make_shared<PlaylistItem>();
    for (const auto& [code, text] : fields) item->meta.Set(code, text);
    return item;
}

}  // namespace test
