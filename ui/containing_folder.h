#pragma once
// The folder that "Open Containing Folder" opens for a set of selected tracks.

#include "playlist/i_zo_playlist_mgr.h"

#include <set>
#include <string>
#include <vector>

// Walks the ids in row order: tracks that are gone or have no path are skipped, the first usable
// track fixes the folder, and the first track in another folder (exact comparison) ends the walk.
// Fills the folder and the paths collected so far; true when at least one path was collected.
bool CollectContainingFolder(IZoPlaylistMgr& playlists, const std::vector<unsigned long>& ids,
                             std::wstring& folder, std::set<std::wstring>& files);

// True only when every selected track with a path lies in one folder and there is at least one.
bool SelectionHasOneFolder(IZoPlaylistMgr& playlists, const std::vector<unsigned long>& ids);
