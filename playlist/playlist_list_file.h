#pragma once
// The companion player's list files ("tsppl", and the older "tspl" read alike) and the playlist
// files written from the active playlist.

#include "playlist/playlist_item.h"

#include <string>
#include <vector>

class IZoQueryInterface;

// Appends the non-empty items of a list file: one playlist message, else an archive of earlier
// versions, whose items are kept only when they carry this program's key. False (nothing
// appended) when the file cannot be read, is larger than 256 MiB, or is neither form.
bool ReadPlaylistFile(std::vector<PlaylistItemPtr>& items, const std::wstring& path,
                      IZoQueryInterface* registry);
// Writes the active playlist in the form the extension names: "tsppl" as a playlist message, "m3u"
// as UTF-8 text, "m3u8" as UTF-8 text after a byte-order mark. Any other extension, or a write
// that fails, leaves no file; an existing file is replaced whole or not at all. Main thread.
bool SavePlaylistFile(const std::wstring& path, IZoQueryInterface* registry);
// artist + separator + display name when the item has a track artist, album artist or composer;
// else the display name alone.
void MakeExtinfTitle(std::wstring& title, const PlaylistItemPtr& item,
                     const std::wstring& separator);
