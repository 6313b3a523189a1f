#pragma once
// A registry for the main window's commands: the real playlist manager over a temporary data
// folder, and recording stand-ins for playback, volume, the list view, command states, adding media
// and presets.

#include "tests/playlist/manager_environment.h"
#include "tests/ui/ui_fakes.h"

#include "app/text_convert.h"
#include "playlist/playlist_item.h"

namespace test {

struct UiEnvironment {
    UiEnvironment() {
        IZoQueryInterface& r = env.registry;
        r.RegisterInstance("ZoPlayback", AsRegistered<IZoPlayback>(playback), "");
        r.RegisterInstance("ZoPlaybackVolume", AsRegistered<IZoPlaybackVolume>(volume), "");
        r.RegisterInstance("ZoPlaylistView", AsRegistered<IZoPlaylistView>(view), "");
        r.RegisterInstance("ZoUiUpdate", AsRegistered<IZoUiUpdate>(update), "");
        r.RegisterInstance("ZoPlaylistFill", AsRegistered<IZoPlaylistFill>(fill), "");
    }

    IZoQueryInterface* Registry() { return &env.registry; }
    std::shared_ptr<IZoPlaylistMgr> Playlists() {
        return ComponentAccessor<IZoPlaylistMgr>(&env.registry).Get();
    }

    // Adds a track with that path to the active playlist; answers its id.
    PlaylistItemId AddTrack(const std::wstring& path) {
        auto item = std::make_shared<PlaylistItem>();
        item->meta.Set(MetaType::ItemPath, path);
        auto playlists = Playlists();
        return playlists->AddItem(item, playlists->GetActivePlaylistId());
    }

    std::vector<std::wstring> Paths() {
        std::vector<std::wstring> paths;
        auto playlists = Playlists();
        for (int i = 0; i < playlists->GetItemCount(); ++i) {
            std::wstring path;
            playlists->GetItemAt(i, nullptr)->GetMeta(MetaType::ItemPath, path);
            paths.push_back(path);
        }
        return paths;
    }

    ManagerEnvironment env;
    std::shared_ptr<FakePlayback> playback = std::make_shared<FakePlayback>();
    std::shared_ptr<FakeVolume> volume = std::make_shared<FakeVolume>();
    std::shared_ptr<FakeView> view = std::make_shared<FakeView>();
    std::shared_ptr<RecordingUiUpdate> update = std::make_shared<RecordingUiUpdate>();
    std::shared_ptr<RecordingFill> fill = std::make_shared<RecordingFill>();
};

}  // namespace test
