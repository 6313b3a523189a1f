#pragma once
// Reader of the playlists files of earlier versions: binary serialization archives written by a
// 32-bit Windows build (4-byte long and size fields, UTF-16 wide characters, little-endian).

#include "playlist/playlists_file_data.h"

#include <functional>
#include <string>

// The item itself to keep it, an empty pointer to drop it.
using LegacyItemFilter = std::function<PlaylistItemPtr(const PlaylistItemPtr&)>;

// Fills data from the archive's bytes. False for anything but a complete, well-formed archive of
// known class versions; data is then left in an unspecified state. Every length is checked against
// the bytes left, so no input makes it read out of bounds or allocate more than the input's size.
bool ReadLegacyPlaylistArchive(const std::string& bytes, const LegacyItemFilter& keep,
                               PlaylistsFileData& data);
// Reads a list file of earlier versions: an archive of one playlist held by a shared pointer. Same
// checks as above; false leaves list unspecified.
bool ReadLegacyPlaylistListFile(const std::string& bytes, const LegacyItemFilter& keep,
                                PlaylistPtr& list);
