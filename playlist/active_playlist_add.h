#pragma once

#include "playlist/playlist.h"

#include <vector>

class IZoPlaylistMgr;

// Appends the items to the active playlist in order, after clearing it when replace is set.
// Returns the id of the first item the manager added, 0 when none was; whoever asked for the add
// decides what to do with it (the windows start playback there). Main thread.
PlaylistItemId AddToActivePlaylist(IZoPlaylistMgr& manager,
                                   const std::vector<PlaylistItemPtr>& items, bool replace);
