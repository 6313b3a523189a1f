/*
 * Carries out track-list and player commands by looking up the components it needs through the
 * registry on each call. Row commands read item ids from the list view and pass them to the
 * playlist manager, while the player commands go to the playback components. No state is kept
 * between calls beyond the registry pointer and the folder callback, so no order of calls is
 * required.
 */
#include "ui/playlist_commands.h"

#include "app/component_accessor.h"
#include "app/i_zo_playback.h"
#include "app/i_zo_playback_navigate.h"
#include "app/i_zo_playback_volume.h"
#include "platform/win_window.h"
#include "player/zo_playback_impl.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/i_zo_playlist_view.h"
#include "ui/containing_folder.h"

#include <vector>

PlaylistCommands::PlaylistCommands(IZoQueryInterface* registry, OpenFolderFunction openFolder)
    : registry_(registry), openFolder_(std::move(openFolder)) {}

void PlaylistCommands::RemoveSelected() {
    auto view = ComponentAccessor<IZoPlaylistView>(registry_).Get();
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    // Equal counts stand for a full selection: 5 of 5 rows are cleared in one call, 4 of 5 are
    // removed by id. An empty list takes this path too, as 0 equals 0.
    if (view->GetSelectedCount() == playlists->GetItemCount()) {
        playlists->ClearActivePlaylist();
        return;
    }
    std::vector<unsigned long> ids;
    view->GetSelectedItemIds(ids);
    // One burst, last row first: its listeners hear of the selection and the count once.
    playlists->RemoveItems(std::vector<PlaylistItemId>(ids.begin(), ids.end()));
}

void PlaylistCommands::RemoveAll() {
    ComponentAccessor<IZoPlaylistMgr>(registry_).Get()->ClearActivePlaylist();
}

void PlaylistCommands::OpenContainingFolder() {
    std::vector<unsigned long> ids;
    ComponentAccessor<IZoPlaylistView>(registry_).Get()->GetSelectedItemIds(ids);
    std::wstring folder;
    std::set<std::wstring> files;
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    // The callback is tested as well, because calling an empty std::function throws.
    if (CollectContainingFolder(*playlists, ids, folder, files) && openFolder_)
        openFolder_(folder, files);
}

void PlaylistCommands::PlaySelected() {
    const unsigned long id =
        ComponentAccessor<IZoPlaylistView>(registry_).Get()->GetFocusedItemId();
    // Id 0 means that no track has the focus.
    if (id == 0) return;
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    // Playback restarts just when the manager accepts the track; if it refuses, the player is left
    // as it is.
    if (playlists->SetPlayingItem(playlists->GetActivePlaylistId(),
                                  static_cast<PlaylistItemId>(id)))
        ComponentAccessor<IZoPlayback>(registry_).Get()->Restart();
}

void PlaylistCommands::Play() { ComponentAccessor<IZoPlayback>(registry_).Get()->Play(); }
void PlaylistCommands::TogglePause() {
    ComponentAccessor<IZoPlayback>(registry_).Get()->TogglePause();
}
void PlaylistCommands::PlayNext() { ComponentAccessor<IZoPlayback>(registry_).Get()->PlayNext(); }
void PlaylistCommands::Stop() { ComponentAccessor<IZoPlayback>(registry_).Get()->Stop(); }
void PlaylistCommands::PlayPrevious() {
    ComponentAccessor<IZoPlayback>(registry_).Get()->PlayPrevious();
}
void PlaylistCommands::TogglePlayPause() {
    ComponentAccessor<IZoPlayback>(registry_).Get()->TogglePlayPause();
}

void PlaylistCommands::PlayerMenuCommand(UINT id) {
    ZoPlaybackImpl* playback = ComponentAccessor<IZoPlayback>(registry_).Get()->GetImpl();
    LRESULT result = 0;
    // The id goes in the low word of wParam with 0 in the high word, the form of a menu choice.
    // The handler is called directly, without a window or the message queue, and its result is
    // dropped.
    if (playback)
        playback->ProcessWindowMessage(nullptr, WM_COMMAND, MAKEWPARAM(id, 0), 0, result, 0);
}

void PlaylistCommands::Mute() {
    auto volume = ComponentAccessor<IZoPlaybackVolume>(registry_).Get();
    // SetMute is called on a real change alone, so repeated commands do nothing more.
    if (!volume->GetMute()) volume->SetMute(true);
}

void PlaylistCommands::Unmute() {
    auto volume = ComponentAccessor<IZoPlaybackVolume>(registry_).Get();
    if (volume->GetMute()) volume->SetMute(false);
}

void PlaylistCommands::ToggleMute() {
    auto volume = ComponentAccessor<IZoPlaybackVolume>(registry_).Get();
    volume->SetMute(!volume->GetMute());
}

void PlaylistCommands::SetNavigation(int mode) {
    // The number is cast unchecked, so the caller must pass a valid mode.
    ComponentAccessor<IZoPlaybackNavigate>(registry_).Get()->SetNavigation(
        static_cast<Navigation>(mode));
}
