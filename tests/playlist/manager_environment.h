#pragma once
// A registry for playlist-manager tests: settings that place the data folder in a temporary
// folder, English language texts, a navigation component whose mode the test sets, and the
// program information.

#include "app/i_zo_multi_language.h"
#include "app/i_zo_program_settings.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "player/i_zo_playback_navigate.h"
#include "playlist/zo_playlist_mgr.h"
#include "tests/support/temp_dir.h"

#include <cstdarg>
#include <cwchar>
#include <memory>
#include <string>

namespace test {

class FolderSettings final : public IZoProgramSettings {
public:
    explicit FolderSettings(std::wstring folder) : folder_(std::move(folder)) {}
    float ReadFloat(const std::wstring&, float def) override { return def; }
    bool WriteFloat(const std::wstring&, float) override { return false; }
    int ReadInt(const std::wstring&, int def) override { return def; }
    bool WriteInt(const std::wstring&, int) override { return false; }
    std::wstring ReadString(const std::wstring&, const std::wstring& def) override { return def; }
    bool WriteString(const std::wstring&, const std::wstring&) override { return false; }
    bool WriteStringList(const std::vector<std::wstring>&, const std::wstring&) override { return false; }
    bool ReadStringList(std::vector<std::wstring>&, const std::wstring&) override { return false; }
    std::vector<BYTE> ReadBinary(const std::wstring&, const std::vector<BYTE>& def) override { return def; }
    bool WriteBinary(const std::wstring&, const std::vector<BYTE>&) override { return false; }
    void RestoreWindowPlacement(const std::wstring&, HWND, int*, bool) override {}
    void SaveWindowPlacement(const std::wstring&, HWND) override {}
    void RestoreControlState(HWND, ControlStateKind) override {}
    void SaveControlState(HWND, ControlStateKind) override {}
    std::wstring GetAppDataFolder(const std::wstring&, bool) override { return {}; }
    std::wstring GetLocalAppDataFolder(const std::wstring& sub, bool) override { return folder_ + sub; }
    std::wstring GetCommonAppDataFolder(const std::wstring&, bool) override { return {}; }
    std::wstring GetRegistryPath(bool*) override { return {}; }
    void ConnectValueChanged(const ValueChangedSignal::slot_type&, const std::wstring&) override {}
    std::wstring GetKnownFolderPath(int, const KNOWNFOLDERID*) override { return {}; }
    std::wstring GetFolderDisplayName(const std::wstring& path) override { return path; }
    std::wstring GetKnownFolderDisplayName(int, const KNOWNFOLDERID*) override { return {}; }

private:
    std::wstring folder_;
};

// Formats every text from the caller's default, as the program's own English table does.
class EnglishLanguage final : public IZoMultiLanguage {
public:
    const LanguageInfo& GetCurrentLanguage() override { return empty_.GetCurrentLanguage(); }
    const std::vector<LanguageInfo>& GetLanguages() override { return empty_.GetLanguages(); }
    HINSTANCE GetResourceModule() override { return nullptr; }
    void SetAppModule(CAppModule*) override {}
    void SelectLanguage(int) override {}
    boost::signals2::connection ConnectLanguageSelected(const LanguageSelectedSignal::slot_type&) override {
        return {};
    }
    boost::signals2::connection ConnectLanguageReloaded(const LanguageReloadedSignal::slot_type&) override {
        return {};
    }
    std::wstring& FormatStringArgs(std::wstring& out, UINT, const wchar_t* format,
                                   const std::vector<LanguageFormatArg>& args) override {
        if (!FormatLanguageText(format, args, out)) out = format;
        return out;
    }
    bool LoadLanguageString(const std::wstring&, UINT, std::wstring&) override { return false; }
    const LanguageInfo& GetSavedLanguage() override { return empty_.GetSavedLanguage(); }
    std::wstring& FormatSize(std::wstring& out, std::int64_t) override { return out; }
    std::wstring& FormatByteCount(std::wstring& out, std::int64_t) override { return out; }
    std::wstring& FormatSpeed(std::wstring& out, std::int64_t) override { return out; }

private:
    ZoMultiLanguageEmpty empty_;
};

class SettableNavigate final : public IZoPlaybackNavigate {
public:
    void SetNavigation(Navigation mode) override {
        mode_ = mode;
        changed_(mode);
    }
    Navigation GetNavigation() override { return mode_; }
    boost::signals2::connection ConnectNavigationChanged(const NavigationSignal::slot_type& slot,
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
        registry.RegisterInstance("ZoProgramSettings", AsRegistered<IZoProgramSettings>(settings), "");
        registry.RegisterInstance("ZoMultiLanguage", AsRegistered<IZoMultiLanguage>(language), "");
        registry.RegisterInstance("ZoPlaybackNavigate", AsRegistered<IZoPlaybackNavigate>(navigate), "");
        registry.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        // Registered so that its initialisation parameters take values; tests make their own.
        registry.RegisterFactory("ZoPlaylistMgr", ZoObjDelayCreate<IZoPlaylistMgr, ZoPlaylistMgr>(), "");
    }

    void SetStoreState(int value) { registry.GetInitParam("ZoPlaylistMgr")->SetInt("StoreState", value); }

    // A manager created by the test, saved to the folder when the pointer is released.
    std::unique_ptr<ZoPlaylistMgr> MakeManager() { return std::make_unique<ZoPlaylistMgr>(&registry); }
    std::wstring FilePath() const { return dir.Wide() + L"/playlists.bin"; }

    TempDir dir;
    ZoProgramMgr registry;
    std::shared_ptr<FolderSettings> settings;
    std::shared_ptr<EnglishLanguage> language = std::make_shared<EnglishLanguage>();
    std::shared_ptr<SettableNavigate> navigate;
};

}  // namespace test
