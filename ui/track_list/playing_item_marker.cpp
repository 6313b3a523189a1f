/*
 * Ties the signals of the playlist manager and the player to one PlayingItemMark, which draws
 * through target_. The constructor seeds the mark with both current ids, connects the handlers,
 * loads the images and then refreshes once. Each handler passes on the player's state, read anew
 * unless the signal brings it.
 */
#include "ui/track_list/playing_item_marker.h"

#include "app/component_accessor.h"
#include "app/i_zo_playback.h"
#include "playlist/i_zo_playlist_mgr.h"

PlayingItemMarker::PlayingItemMarker(HWND listView, IZoQueryInterface* registry)
    : registry_(registry), target_(listView) {
    auto at = boost::signals2::at_back;
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    auto playback = ComponentAccessor<IZoPlayback>(registry_).Get();
    PlaylistItemId playingId = 0;
    mgr->GetPlayingItem(&playingId);
    ULONG playbackId = 0;
    playback->GetCurrentItem(&playbackId);
    mark_ = std::make_unique<PlayingItemMark>(target_, playingId, playbackId);
    // The handlers use mark_ unchecked, so it has to exist before the first connection.
    connections_.emplace_back(
        mgr->ConnectActivePlaylistChanged([this] { mark_->Refresh(PlayerState()); }, at));
    connections_.emplace_back(mgr->ConnectPlayingItemChanged(
        [this](const PlaylistItemPtr&, PlaylistItemId id) {
            mark_->OnPlayingItemChanged(id, PlayerState());
        },
        at));
    connections_.emplace_back(playback->ConnectStateChanged(
        [this](const ZoPlayerState& state) {
            mark_->OnPlayerStateChanged(static_cast<int>(state));
        },
        at));
    connections_.emplace_back(playback->ConnectItemStarted(
        [this](const std::shared_ptr<PlaylistItem>&, const ULONG& id) {
            mark_->OnPlayerItemStarted(id, PlayerState());
        },
        at));
    images_ = std::make_unique<MarkerImages>(listView, kBitmapId);
    mark_->Refresh(PlayerState());
}

PlayingItemMarker::~PlayingItemMarker() {
    // Disconnected first, so that no signal sets a row again after Clear; the images go last, once
    // no row needs them.
    connections_.clear();
    mark_->Clear();
    images_.reset();
}

int PlayingItemMarker::PlayerState() {
    return static_cast<int>(ComponentAccessor<IZoPlayback>(registry_).Get()->GetState());
}
