/*
 * Keeps the enabled and checked states of the commands in step with volume, playlist, view and
 * playback. The constructor connects a handler to each signal and brings the commands to their
 * current state at once, since a signal reports only later changes. The handlers look up the
 * components through the registry and push the result to IZoUiUpdate. The play buttons depend on
 * both the player state and the playing item, so two handlers meet in UpdatePlayButtons.
 */
#include "ui/command_state_bindings.h"

#include "app/component_accessor.h"
#include "app/i_zo_playback_navigate.h"
#include "app/i_zo_playback_volume.h"
#include "app/i_zo_ui_update.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/i_zo_playlist_view.h"
#include "ui/containing_folder.h"
#include "ui/shared/command_ids.h"

namespace {

// Asks for each slot to be placed behind those already connected to the same signal.
constexpr auto kAtBack = boost::signals2::at_back;

}  // namespace

// The slots capture this, so the connections must not outlive the object; connections_ collects
// them for that reason.
CommandStateBindings::CommandStateBindings(IZoQueryInterface* registry) : registry_(registry) {
    auto volume = ComponentAccessor<IZoPlaybackVolume>(registry_).Get();
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    auto view = ComponentAccessor<IZoPlaylistView>(registry_).Get();
    auto playback = ComponentAccessor<IZoPlayback>(registry_).Get();
    auto navigate = ComponentAccessor<IZoPlaybackNavigate>(registry_).Get();

    connections_.emplace_back(
        volume->ConnectMuteChanged([this](bool muted) { OnMuteChanged(muted); }, kAtBack));
    OnMuteChanged(volume->GetMute());
    connections_.emplace_back(playlists->ConnectItemCountChanged(
        [this](std::int32_t count) { OnItemCountChanged(count); }, kAtBack));
    OnItemCountChanged(playlists->GetItemCount());
    // One slot serves two commands, since both depend on the selection: removing needs only a
    // count, opening the folder needs the ids.
    connections_.emplace_back(view->ConnectSelectionChanged(
        [this] {
            OnSelectionChanged();
            OnFolderSelectionChanged();
        },
        kAtBack));
    OnSelectionChanged();
    OnFolderSelectionChanged();
    connections_.emplace_back(view->ConnectFocusChanged([this] { OnFocusChanged(); }, kAtBack));
    OnFocusChanged();
    // No initial call follows this connection. OnPlaybackStateChanged, called a few lines below,
    // looks up the playing item itself and sets the same play buttons.
    connections_.emplace_back(playlists->ConnectPlayingItemChanged(
        [this](const PlaylistItemPtr& item, PlaylistItemId) {
            OnPlayingItemChanged(item != nullptr);
        },
        kAtBack));
    connections_.emplace_back(playback->ConnectStateChanged(
        [this](const ZoPlayerState& state) { OnPlaybackStateChanged(state); }, kAtBack));
    OnPlaybackStateChanged(playback->GetState());
    connections_.emplace_back(
        playlists->ConnectNavigationChanged([this] { OnPlaylistNavigationChanged(); }, kAtBack));
    OnPlaylistNavigationChanged();
    connections_.emplace_back(navigate->ConnectNavigationChanged(
        [this](const Navigation& mode) { OnPlayModeChanged(static_cast<int>(mode)); }, kAtBack));
    OnPlayModeChanged(static_cast<int>(navigate->GetNavigation()));
    // A second slot on the mute signal, covering the icon ids that OnMuteChanged leaves out.
    connections_.emplace_back(
        volume->ConnectMuteChanged([this](bool muted) { OnMuteIconsChanged(muted); }, kAtBack));
    OnMuteIconsChanged(volume->GetMute());
}

void CommandStateBindings::OnMuteChanged(bool muted) {
    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    // Only the last volume icon id is checked here; OnMuteIconsChanged handles the ones before it.
    // Exactly one of mute and unmute is enabled at a time.
    update->SetCheck(ID_VOLUME_ICON_LAST, muted, false);
    update->Enable(ID_MUTE, !muted, false);
    update->Enable(ID_UNMUTE, muted, false);
}

void CommandStateBindings::OnItemCountChanged(int count) {
    ComponentAccessor<IZoUiUpdate>(registry_).Get()->Enable(ID_REMOVE_ALL, count > 0, false);
}

void CommandStateBindings::OnSelectionChanged() {
    const int selected = ComponentAccessor<IZoPlaylistView>(registry_).Get()->GetSelectedCount();
    ComponentAccessor<IZoUiUpdate>(registry_).Get()->Enable(ID_REMOVE_SELECTED, selected > 0,
                                                            false);
}

// Passes the selected ids rather than their number, because the answer depends on which tracks are
// selected. It runs again at each selection change.
void CommandStateBindings::OnFolderSelectionChanged() {
    std::vector<unsigned long> ids;
    ComponentAccessor<IZoPlaylistView>(registry_).Get()->GetSelectedItemIds(ids);
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    ComponentAccessor<IZoUiUpdate>(registry_).Get()->Enable(
        ID_OPEN_FOLDER, SelectionHasOneFolder(*playlists, ids), false);
}

void CommandStateBindings::OnFocusChanged() {
    // An id of 0 stands for no focused track, which disables playing the selected one.
    const unsigned long id =
        ComponentAccessor<IZoPlaylistView>(registry_).Get()->GetFocusedItemId();
    ComponentAccessor<IZoUiUpdate>(registry_).Get()->Enable(ID_PLAY_SELECTED, id != 0, false);
}

// The signal supplies the item but not the player state, so the state is fetched here;
// OnPlaybackStateChanged has the opposite gap and fetches the item.
void CommandStateBindings::OnPlayingItemChanged(bool hasItem) {
    UpdatePlayButtons(ComponentAccessor<IZoPlayback>(registry_).Get()->GetState(), hasItem);
}

void CommandStateBindings::OnPlaybackStateChanged(ZoPlayerState state) {
    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    // Stop is available while paused as well, whereas pause needs the Playing state.
    update->Enable(ID_STOP, state != ZoPlayerState::Stopped, false);
    update->SetCheck(ID_PLAY_PAUSE, state == ZoPlayerState::Playing, false);
    update->Enable(ID_PAUSE, state == ZoPlayerState::Playing, false);
    const bool hasItem = ComponentAccessor<IZoPlaylistMgr>(registry_).Get()->GetPlayingItem(
                             nullptr) != nullptr;
    UpdatePlayButtons(state, hasItem);
}

void CommandStateBindings::OnPlaylistNavigationChanged() {
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    update->Enable(ID_PREVIOUS, playlists->HasPreviousItem(), false);
    update->Enable(ID_NEXT, playlists->HasNextItem(), false);
}

void CommandStateBindings::OnPlayModeChanged(int mode) {
    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    // The mode is used as an offset from the first id: mode 2 checks ID_NAVIGATE_FIRST + 2 and
    // unchecks the rest. The ids must therefore be consecutive and in the order of the Navigation
    // values. A mode outside the range leaves none checked.
    for (UINT id = ID_NAVIGATE_FIRST; id <= ID_NAVIGATE_LAST; ++id)
        update->SetCheck(id, static_cast<int>(id - ID_NAVIGATE_FIRST) == mode, false);
}

void CommandStateBindings::OnMuteIconsChanged(bool muted) {
    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    // The bound is exclusive because OnMuteChanged sets ID_VOLUME_ICON_LAST.
    for (UINT id = ID_VOLUME_ICON_FIRST; id < ID_VOLUME_ICON_LAST; ++id)
        update->SetCheck(id, muted, false);
}

void CommandStateBindings::UpdatePlayButtons(ZoPlayerState state, bool hasItem) {
    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    const bool stopped = state == ZoPlayerState::Stopped;
    // Off only when the player is stopped and there is no item to start. While playing or paused
    // it stays on even without an item, so playback can still be toggled.
    const bool playPause = !(stopped && !hasItem);
    update->Enable(ID_PLAY_PAUSE_UNUSED, playPause, false);
    update->Enable(ID_PLAY_PAUSE, playPause, false);
    // Play differs from play/pause in the Playing state, where it is off. Paused enables it
    // whether or not there is an item; Stopped needs one.
    update->Enable(ID_PLAY, state == ZoPlayerState::Paused || (stopped && hasItem), false);
}
