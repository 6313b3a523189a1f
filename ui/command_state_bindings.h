#pragma once
// Keeps the enabled and checked states of the track-list and player commands in step with the
// playlist, the list view and the playback components. Each rule is applied once when its
// connection is made and again, at once, on every signal, so that a menu, a button or a key acts on
// the states of what the user sees. The rules that read the whole selection run once per burst of
// removals, as the view announces one selection change for it. Destroying the object ends the
// connections. Main thread.

#include "app/i_zo_playback.h"
#include "app/i_zo_query_interface.h"

#include <boost/signals2.hpp>

#include <vector>

class CommandStateBindings {
public:
    explicit CommandStateBindings(IZoQueryInterface* registry);
    CommandStateBindings(const CommandStateBindings&) = delete;
    CommandStateBindings& operator=(const CommandStateBindings&) = delete;

private:
    void OnMuteChanged(bool muted);
    void OnItemCountChanged(int count);
    void OnSelectionChanged();
    void OnFolderSelectionChanged();
    void OnFocusChanged();
    void OnPlayingItemChanged(bool hasItem);
    void OnPlaybackStateChanged(ZoPlayerState state);
    void OnPlaylistNavigationChanged();
    void OnPlayModeChanged(int mode);
    void OnMuteIconsChanged(bool muted);
    void UpdatePlayButtons(ZoPlayerState state, bool hasItem);

    IZoQueryInterface* registry_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
