#pragma once
// A registry for the playback tests: settings kept in memory, English texts, the real play-mode,
// volume, playlist manager and playback components, the system's FFmpeg, and helpers that fill the
// list and wait on the playback component's signals.

#include "app/component_accessor.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "player/zo_playback.h"
#include "player/zo_playback_navigate.h"
#include "player/zo_playback_volume.h"
#include "playlist/meta_type.h"
#include "playlist/playlist_item.h"
#include "playlist/zo_playlist_mgr.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/playlist/manager_environment.h"
#include "tests/support/memory_settings.h"
#include "tests/support/pump_messages.h"
#include "tests/support/temp_dir.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

struct PlaybackEnvironment {
    PlaybackEnvironment() {
        BindSystemFfmpeg();
        settings = std::make_shared<MemorySettings>(dir.Wide() + L"/");
        registry.RegisterInstance("ZoProgramSettings", AsRegistered<IZoProgramSettings>(settings),
                                  "");
        registry.RegisterInstance("ZoMultiLanguage", AsRegistered<IZoMultiLanguage>(language), "");
        registry.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        registry.RegisterFactory("ZoPlaybackNavigate",
                                 ZoObjDelayCreate<IZoPlaybackNavigate, ZoPlaybackNavigate>(),
                                 "ZoProgramSettings");
        registry.RegisterFactory("ZoPlaybackVolume",
                                 ZoObjDelayCreate<IZoPlaybackVolume, ZoPlaybackVolume>(),
                                 "ZoProgramSettings");
        registry.RegisterFactoryList("ZoPlaylistMgr",
                                     ZoObjDelayCreate<IZoPlaylistMgr, ZoPlaylistMgr>(),
                                     {"ZoPlaybackNavigate", "ZoProgramSettings"});
        registry.RegisterFactoryList("ZoPlayback", ZoObjDelayCreate<IZoPlayback, ZoPlayback>(),
                                     {"ZoPlaylistMgr"});
    }

    std::shared_ptr<IZoPlaylistMgr> Playlists() {
        return ComponentAccessor<IZoPlaylistMgr>(&registry).Get();
    }
    std::shared_ptr<IZoPlayback> Playback() {
        return ComponentAccessor<IZoPlayback>(&registry).Get();
    }
    std::shared_ptr<IZoPlaybackNavigate> Navigate() {
        return ComponentAccessor<IZoPlaybackNavigate>(&registry).Get();
    }
    std::shared_ptr<IZoPlaybackVolume> Volume() {
        return ComponentAccessor<IZoPlaybackVolume>(&registry).Get();
    }

    // Adds a file item to the active list.
    PlaylistItemId AddFile(const std::wstring& path, int kind = kPlaylistItemFile) {
        auto item = std::make_shared<PlaylistItem>();
        item->kind = kind;
        item->SetMetaIfNotEmpty(MetaType::ItemPath, path);
        return Playlists()->AddItem(item, 0);
    }

    // Makes the item the playing item and plays it, as the Play command on a track does.
    void PlayItem(PlaylistItemId id) {
        auto playlists = Playlists();
        playlists->SetPlayingItem(playlists->GetActivePlaylistId(), id);
        Playback()->Restart();
    }

    ULONG CurrentId() {
        ULONG id = 0;
        Playback()->GetCurrentItem(&id);
        return id;
    }

    TempDir dir;
    std::shared_ptr<MemorySettings> settings;
    std::shared_ptr<EnglishLanguage> language = std::make_shared<EnglishLanguage>();
    ZoProgramMgr registry;
};

}  // namespace test
