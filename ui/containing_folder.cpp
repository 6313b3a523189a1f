/*
 * Reduces track ids to the directories of their files. Both public functions resolve each id
 * through TrackFolder and skip the ids it rejects; one collects the paths found in a folder, the
 * other only answers whether a single folder is shared.
 */
#include "ui/containing_folder.h"

#include "app/path_utils.h"

namespace {

// Folder and path of a track, false when it is gone or has no path.
bool TrackFolder(IZoPlaylistMgr& playlists, unsigned long id, std::wstring& folder,
                 std::wstring& path) {
    const PlaylistItemPtr item = playlists.GetItemById(id);
    if (!item) return false;
    std::wstring itemPath;
    if (!item->GetMeta(MetaType::ItemPath, itemPath)) return false;
    // The prefix is stripped before the path is stored, so entries that differ only in it become
    // one element of the caller's set.
    path = StripCueTrackPrefix(itemPath);
    folder = GetPathDirectory(path);
    return true;
}

}  // namespace

bool CollectContainingFolder(IZoPlaylistMgr& playlists, const std::vector<unsigned long>& ids,
                             std::wstring& folder, std::set<std::wstring>& files) {
    folder.clear();
    files.clear();
    for (unsigned long id : ids) {
        std::wstring trackFolder, path;
        if (!TrackFolder(playlists, id, trackFolder, path)) continue;
        // An empty set marks the first usable track, because each accepted track inserts its path
        // below.
        if (files.empty()) folder = trackFolder;
        else if (trackFolder != folder) break;
        files.insert(path);
    }
    return !files.empty();
}

bool SelectionHasOneFolder(IZoPlaylistMgr& playlists, const std::vector<unsigned long>& ids) {
    std::wstring folder;
    bool found = false;
    for (unsigned long id : ids) {
        std::wstring trackFolder, path;
        if (!TrackFolder(playlists, id, trackFolder, path)) continue;
        if (found && trackFolder != folder) return false;
        folder = trackFolder;
        found = true;
    }
    return found;
}
