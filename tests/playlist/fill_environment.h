#pragma once
// A registry for the adding tests: settings kept in memory, English texts, a playlist manager that
// stores nothing, a playback component that notes Stop and Play, the system's FFmpeg, and helpers
// that place clips and run the thread's messages.

#include "app/component_accessor.h"
#include "app/i_zo_playback.h"
#include "app/i_zo_program_settings.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/zo_playlist_mgr.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/playlist/manager_environment.h"
#include "tests/support/memory_settings.h"
#include "tests/support/pump_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

// The program's own information, whose program key a test can hold: the first call made while it
// is held waits until Release (Entered tells that it waits); with Fail the calls throw. The
// adding worker asks the key for each track of an old list file, so the test holds or breaks a
// running job there. Every other answer is the program's own.
class HeldProgramInfo final : public IZoProgramInfo {
public:
    HeldProgramInfo() : own_(GetStaticProgramInfo(nullptr)) {}

    // Should nobody release it, the hold ends by itself after the deadline, which HeldTooLong
    // tells: the test then fails instead of hanging.
    void Hold(std::chrono::seconds deadline = std::chrono::seconds(60)) {
        std::lock_guard lock(mutex_);
        held_ = true;
        deadline_ = deadline;
    }
    bool HeldTooLong() const {
        std::lock_guard lock(mutex_);
        return heldTooLong_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    bool Entered() const {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    void Fail() {
        std::lock_guard lock(mutex_);
        failing_ = true;
    }

    const wchar_t* GetProgramKey() const override {
        std::unique_lock lock(mutex_);
        if (failing_) throw std::runtime_error("no program key");
        if (held_ && !entered_) {
            entered_ = true;
            heldTooLong_ = !changed_.wait_for(lock, deadline_, [this] { return !held_; });
        }
        return own_->GetProgramKey();
    }
    HINSTANCE GetModule() const override { return own_->GetModule(); }
    const wchar_t* GetProductName() const override { return own_->GetProductName(); }
    std::wstring GetFullProductName() const override { return own_->GetFullProductName(); }
    const wchar_t* GetCompanyName() const override { return own_->GetCompanyName(); }
    const wchar_t* GetVersionText() const override { return own_->GetVersionText(); }
    int GetVersionMajor() const override { return own_->GetVersionMajor(); }
    int GetVersionMinor() const override { return own_->GetVersionMinor(); }
    int GetVersionBuild() const override { return own_->GetVersionBuild(); }
    int CompareVersionText(const std::wstring& text, bool* readable) const override {
        return own_->CompareVersionText(text, readable);
    }
    int CompareVersion(int major, int minor, int build) const override {
        return own_->CompareVersion(major, minor, build);
    }

private:
    std::shared_ptr<IZoProgramInfo> own_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool held_ = false;
    mutable bool entered_ = false;
    mutable bool heldTooLong_ = false;
    std::chrono::seconds deadline_{60};
    bool failing_ = false;
};

// Notes "stop" and "play" in calls; everything else answers as the null object does.
class RecordingPlayback final : public ZoPlaybackEmpty {
public:
    void Play() override { calls.push_back("play"); }
    void Stop() override { calls.push_back("stop"); }

    std::vector<std::string> calls;
};

struct FillEnvironment {
    FillEnvironment() {
        settings = std::make_shared<MemorySettings>(dir.Wide() + L"/");
        registry.RegisterInstance("ZoProgramSettings", AsRegistered<IZoProgramSettings>(settings),
                                  "");
        registry.RegisterInstance("ZoMultiLanguage", AsRegistered<IZoMultiLanguage>(language), "");
        registry.RegisterInstance("ZoPlaybackNavigate", AsRegistered<IZoPlaybackNavigate>(navigate),
                                  "");
        registry.RegisterInstance("ZoPlayback", AsRegistered<IZoPlayback>(playback), "");
        registry.RegisterInstance("ZoProgramInfo", AsRegistered<IZoProgramInfo>(programInfo), "");
        registry.RegisterFactory("ZoPlaylistMgr", ZoObjDelayCreate<IZoPlaylistMgr, ZoPlaylistMgr>(),
                                 "");
        registry.GetInitParam("ZoPlaylistMgr")->SetInt("StoreState", 0);
    }

    std::shared_ptr<IZoPlaylistMgr> Manager() {
        return ComponentAccessor<IZoPlaylistMgr>(&registry).Get();
    }

    // The full paths of the active playlist's items, in order.
    std::vector<std::wstring> ActivePaths() {
        std::vector<std::wstring> paths;
        auto manager = Manager();
        for (std::int32_t i = 0; i < manager->GetItemCount(); ++i) {
            std::wstring path;
            manager->GetItemAt(i, nullptr)->GetMeta(MetaType::ItemPath, path);
            paths.push_back(path);
        }
        return paths;
    }

    TempDir dir;
    ZoProgramMgr registry;
    std::shared_ptr<MemorySettings> settings;
    std::shared_ptr<EnglishLanguage> language = std::make_shared<EnglishLanguage>();
    std::shared_ptr<SettableNavigate> navigate = std::make_shared<SettableNavigate>();
    std::shared_ptr<RecordingPlayback> playback = std::make_shared<RecordingPlayback>();
    std::shared_ptr<HeldProgramInfo> programInfo = std::make_shared<HeldProgramInfo>();
};

// A link named name (inside folder, made as needed) to the clip; its path as wide text.
std::wstring LinkClip(const std::filesystem::path& folder, const std::string& name,
                      const std::string& clip);
// The items' full paths, in order.
std::vector<std::wstring> ItemPaths(const std::vector<PlaylistItemPtr>& items);

}  // namespace test
