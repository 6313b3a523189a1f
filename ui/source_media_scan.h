#pragma once

#include "playlist/path_resolver.h"
#include "playlist/playlist_item.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// Turns chosen files and folders into tracks for Add Files and Add Directory: a file becomes a
// track only when the engine opens it, it has a video stream and that stream's decoder opens.
// Probing runs on the caller's thread (the adding worker), one file after the other, in the order
// given. A stop check (may be empty) is asked before each file and inside each probe.
class SourceMediaScan {
public:
    // Told of each track made, with its path.
    using FoundCallback = std::function<void(const std::wstring& path)>;

    // "*." + extension in lower case for each of the program's video masks.
    static std::set<std::wstring> VideoMaskSet();
    // Appends one track for path, or nothing. programKey goes into the track's "program_key".
    static void ProbeFileForList(std::vector<PlaylistItemPtr>& list, const std::wstring& path,
                                 const std::string& programKey, const StopCheck& stop = {});
    // ProbeFileForList for each path in order, until stopped.
    static void ProbeFiles(std::vector<PlaylistItemPtr>& list,
                           const std::vector<std::wstring>& paths, const std::string& programKey,
                           const StopCheck& stop, const FoundCallback& found);
    // Probes every file below folder whose extension (compared without case) is in masks, in the
    // order of a folder walk (playlist/folder_walk.h): depth first, names in order. stop is
    // polled before each entry.
    static void CollectFolderMedia(std::vector<PlaylistItemPtr>& list,
                                   const std::set<std::wstring>& masks, const std::wstring& folder,
                                   const std::string& programKey, const StopCheck& stop,
                                   const FoundCallback& found = {});
};
