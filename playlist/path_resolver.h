#pragma once
// Turns paths into playlist items: list files by their extension, media files through the probe,
// DVD folders, folder trees and, on request, any existing file without probing. Runs on the adding
// worker (or on the main thread for the synchronous adds) and never touches the playlist manager.

#include "playlist/folder_walk.h"
#include "playlist/playlist_item.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class IZoQueryInterface;

// The track of a media file: made only when the engine opens the file and finds a video stream,
// whose size it carries for the "Resolution" column; null otherwise. requireDecoder asks that the
// stream's decoder opens too. stop (may be empty) interrupts the probe.
PlaylistItemPtr ProbeVideoTrack(const std::wstring& path, bool requireDecoder,
                                const StopCheck& stop);

// One resolution, which may read list files and scan folders that lead to further ones. Each list
// file and each folder is read at most once per resolver, so lists that name themselves or each
// other, and symbolic links that loop back into a folder, end. Every loop asks the stop check
// before each step and keeps what it gathered so far.
class PathResolver {
public:
    PathResolver(IZoQueryInterface* registry, StopCheck stop);

    // Appends what the path resolves to. kind 2: a probed media file with a video stream; kind 256:
    // a folder holding "VIDEO_TS" as one DVD item. With plainFile an existing file that nothing
    // else resolved becomes an unprobed item.
    void Resolve(std::vector<PlaylistItemPtr>& items, const std::wstring& path, std::int32_t kind,
                 bool plainFile);
    // Appends the items of every supported media file in the folder tree, in the walk's order
    // (playlist/folder_walk.h).
    void ScanFolder(std::vector<PlaylistItemPtr>& items, const std::wstring& folder);
    // Appends the items of an m3u list's entries, each line taken as written but for its line end;
    // a relative entry is looked for beside the list, then in the current folder. False when the
    // file cannot be opened, is not a plain file, was read before by this resolver, or a read
    // fails; the items found until then stay appended.
    bool ReadM3uList(std::vector<PlaylistItemPtr>& items, const std::wstring& path, bool utf8);

private:
    using FileId = std::pair<dev_t, ino_t>;

    bool Stopped() const { return stop_ && stop_(); }
    void ResolveDvd(std::vector<PlaylistItemPtr>& items, const std::wstring& path);
    void HandleListLine(std::vector<PlaylistItemPtr>& items, std::wstring line,
                        const std::wstring& listFolder, int& state);

    IZoQueryInterface* registry_;
    StopCheck stop_;
    std::set<FileId> listsRead_;
    FolderWalk folders_;
    int listDepth_ = 0;
};

// Free forms for single resolutions; each makes its own resolver.
void ResolvePathToItems(std::vector<PlaylistItemPtr>& items, IZoQueryInterface* registry,
                        const std::wstring& path, std::int32_t kind, bool plainFile,
                        const StopCheck& stop);
void ScanFolder(std::vector<PlaylistItemPtr>& items, IZoQueryInterface* registry,
                const std::wstring& folder, const StopCheck& stop);
bool ReadM3uList(std::vector<PlaylistItemPtr>& items, IZoQueryInterface* registry,
                 const std::wstring& path, const StopCheck& stop, bool utf8);
