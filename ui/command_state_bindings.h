#pragma once
// Keeps the enabled and checked states of the track-list and player commands in step with the
// playlist, the list view and the playback components. Each rule is applied once when its
// connection is made and again on every signal, except that the rules that read the whole
// selection run once per burst of selection changes (the view reports one for each row a removal
// takes): when the message loop next runs. Destroying the object ends the connections. Main
// thread.

#include "app/i_zo_playback.h"
#include "app/i_zo_query_interface.h"
#include "ui/shared/burst_update.h"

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
    BurstUpdate selectionRules_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
