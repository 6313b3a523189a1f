#pragma once
// A registry for playlist-manager tests: settings that place the data folder in a temporary
// folder, English language texts, a navigation component whose mode the test sets, and the
// program information.

#include "app/i_zo_multi_language.h"
#include "app/i_zo_playback_navigate.h"
#include "app/i_zo_program_settings.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "playlist/zo_playlist_mgr.h"
#include "tests/support/temp_dir.h"

#include <cstdarg>
#include <cwchar>
#include <memory>
#include <string>

namespace test {

// Places the data folder in a temporary folder; every other setting answers as the null store.
class FolderSettings final : public ZoProgramSettingsEmpty {
public:
    explicit FolderSettings(std::wstring folder) : folder_(std::move(folder)) {}
    std::wstring GetLocalAppDataFolder(const std::wstring& sub, bool) override {
        return folder_ + sub;
    }

private:
    std::wstring folder_;
};

// Formats every text from the caller's default, as the program's own English table does.
class EnglishLanguage final : public ZoMultiLanguageEmpty {
public:
    std::wstring& FormatStringArgs(std::wstring& out, UINT, const wchar_t* format,
                                   const std::vector<LanguageFormatArg>& args) override {
        if (!FormatLanguageText(format, args, out)) out = format;
        return out;
    }
};

class SettableNavigate final : public IZoPlaybackNavigate {
public:
    void SetNavigation(Navigation mode) override {
        mode_ = mode;
        changed_(mode);
    }
    Navigation GetNavigation() override { return mode_; }
    boost::signals2::connection ConnectNavigationChanged(
        const NavigationSignal::slot_type& slot,
        boost::signals2::connect_position position) override {
        return changed_.connect(slot, position);
    }

private:
    Navigation mode_ = Navigation::InOrder;
    NavigationSignal changed_;
};

// The registry keeps the fakes alive for its lifetime and releases the manager first.
struct ManagerEnvironment {
    ManagerEnvironment() {
        settings = std::make_shared<FolderSettings>(dir.Wide() + L"/");
        navigate = std::make_shared<SettableNavigate>();
        registry.RegisterInstance("ZoProgramSettings", AsRegistered<IZoProgramSettings>(settings),
                                  "");
        registry.RegisterInstance("ZoMultiLanguage", AsRegistered<IZoMultiLanguage>(language), "");
        registry.RegisterInstance("ZoPlaybackNavigate", AsRegistered<IZoPlaybackNavigate>(navigate),
                                  "");
        registry.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        // Registered so that its initialisation parameters take values; tests make their own.
        registry.RegisterFactory("ZoPlaylistMgr", ZoObjDelayCreate<IZoPlaylistMgr, ZoPlaylistMgr>(),
                                 "");
    }

    void SetStoreState(int value) {
        registry.GetInitParam("ZoPlaylistMgr")->SetInt("StoreState", value);
    }

    // A manager created by the test, saved to the folder when the pointer is released.
    std::unique_ptr<ZoPlaylistMgr> MakeManager() {
        return std::make_unique<ZoPlaylistMgr>(&registry);
    }
    std::wstring FilePath() const { return dir.Wide() + L"/playlists.bin"; }

    TempDir dir;
    ZoProgramMgr registry;
    std::shared_ptr<FolderSettings> settings;
    std::shared_ptr<EnglishLanguage> language = std::make_shared<EnglishLanguage>();
    std::shared_ptr<SettableNavigate> navigate;
};

}  // namespace test
