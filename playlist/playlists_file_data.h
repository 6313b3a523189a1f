#pragma once

#include "playlist/playlist.h"

#include <cstdint>
#include <string>
#include <vector>

using PlaylistId = std::uint32_t;

// What the playlists file holds: the manager's playlists with their ids, in order, and the indexes
// of the active and the playing playlist.
struct PlaylistsFileData {
    struct Entry {
        PlaylistId id = 0;
        PlaylistPtr playlist;
        // Unknown fields of the entry's message, kept for the next save.
        std::string unknownFields;
    };

    std::vector<Entry> playlists;
    std::int32_t activeIndex = -1;
    std::int32_t playingIndex = -1;
    // Unknown fields of the file's top message, kept for the next save.
    std::string unknownFields;
};
